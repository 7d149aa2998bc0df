import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { DialogFrame } from "./DialogFrame";

afterEach(cleanup);

describe("the dialog frame", () => {
  it("closes on a press on its backdrop only, and leaves a press inside to the page", () => {
    const onClose = vi.fn();
    const pressed = vi.fn();
    document.addEventListener("mousedown", pressed);
    try {
      render(
        <DialogFrame
          layer="buddies"
          label="Frame"
          panelStyle={{}}
          backdropData={{ "data-backdrop": "frame" }}
          onClose={onClose}
        >
          <button type="button">Inside</button>
        </DialogFrame>,
      );
      fireEvent.mouseDown(screen.getByRole("button", { name: "Inside" }));
      fireEvent.mouseDown(screen.getByRole("dialog", { name: "Frame" }));
      expect(onClose).not.toHaveBeenCalled();
      expect(pressed).toHaveBeenCalledTimes(2);
      fireEvent.mouseDown(document.querySelector("[data-backdrop=frame]") as Element);
      expect(onClose).toHaveBeenCalledTimes(1);
    } finally {
      document.removeEventListener("mousedown", pressed);
    }
  });
});

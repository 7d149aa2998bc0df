import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";

import { IsolatedText } from "./IsolatedText";
import { isolate, isolatedRuns } from "./isolation";

const FSI = "\u2068";
const PDI = "\u2069";
const LRI = "\u2066";

describe("isolate", () => {
  it.each([
    ["a name", "דנה", `${FSI}דנה${PDI}`],
    ["an empty text", "", `${FSI}${PDI}`],
    ["a text with its own isolate", `a${LRI}b${PDI}c`, `${FSI}a${LRI}b${PDI}c${PDI}`],
    ["a closing mark without its opening one", `דנה${PDI} x`, `${FSI}דנה x${PDI}`],
    ["an opening mark left open", `${LRI}abc`, `${FSI}${LRI}abc${PDI}${PDI}`],
  ])("marks %s as one isolate", (_, text, marked) => {
    expect(isolate(text)).toBe(marked);
  });
});

describe("isolatedRuns", () => {
  it.each([
    ["a sentence without marks", "You nudged nobody", [["You nudged nobody", false]]],
    [
      "a name first",
      `${isolate("דנה")} nudged you`,
      [
        ["דנה", true],
        [" nudged you", false],
      ],
    ],
    [
      "a name last",
      `You nudged ${isolate("Ann")}`,
      [
        ["You nudged ", false],
        ["Ann", true],
      ],
    ],
    [
      "two names",
      `${isolate("A")} and ${isolate("ב")}`,
      [
        ["A", true],
        [" and ", false],
        ["ב", true],
      ],
    ],
    [
      "a name with its own isolate",
      `${isolate(`x${LRI}y${PDI}`)}!`,
      [
        [`x${LRI}y${PDI}`, true],
        ["!", false],
      ],
    ],
    [
      "a name with a stray closing mark",
      `${isolate(`x${PDI}y`)}!`,
      [
        ["xy", true],
        ["!", false],
      ],
    ],
    ["an empty name", `${isolate("")} joined`, [[" joined", false]]],
    [
      "a mark left open",
      `Hi ${FSI}דנה`,
      [
        ["Hi ", false],
        ["דנה", true],
      ],
    ],
  ])("cuts %s into its runs", (_, text, runs) => {
    expect(isolatedRuns(text)).toEqual(runs.map(([run, isolated]) => ({ text: run, isolated })));
  });
});

describe("IsolatedText", () => {
  it("draws each marked text as a <bdi> and the sentence around it as it is", () => {
    const { container } = render(
      <p>
        <IsolatedText text={`${isolate("דנה (בבית)")} nudged you`} />
      </p>,
    );
    expect(container.textContent).toBe("דנה (בבית) nudged you");
    expect([...container.querySelectorAll("bdi")].map((bdi) => bdi.textContent)).toEqual([
      "דנה (בבית)",
    ]);
  });
});

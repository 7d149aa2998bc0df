// The frame of every dialog: a backdrop over the window, the panel that is the dialog, Escape,
// and where the focus goes when it opens. It is open while it is drawn.
import { type CSSProperties, type ReactNode, type RefObject, useEffect } from "react";

import { useEscapeLayer } from "./escapeLayers";

// How far up a dialog sits and how dark its backdrop is, bottom to top.
const LAYERS = {
  // The buddy list's dialogs: adding a buddy, the requests that wait.
  buddies: { zIndex: 1000, shade: 0.35, padding: 12 },
  // The profile header's dialogs: the settings, the profile picture.
  profile: { zIndex: 9000, shade: 0.25, padding: 0 },
  // Re-authentication, over every other dialog.
  session: { zIndex: 10000, shade: 0.45, padding: 16 },
} as const;

export type DialogLayer = keyof typeof LAYERS;

const backdropStyle = (layer: DialogLayer): CSSProperties => ({
  position: "fixed",
  inset: 0,
  zIndex: LAYERS[layer].zIndex,
  background: `rgba(0,0,0,${LAYERS[layer].shade})`,
  display: "flex",
  alignItems: "center",
  justifyContent: "center",
  padding: LAYERS[layer].padding,
});

export interface DialogFrameProps {
  layer: DialogLayer;
  // The dialog's accessible name.
  label: string;
  panelStyle: CSSProperties;
  // Data attributes of the backdrop, by which tests find it.
  backdropData: Readonly<Record<`data-${string}`, string>>;
  // Escape and a press on the backdrop itself close the dialog; without it neither does, and
  // Escape does not reach what lies under the dialog either.
  onClose?: () => void;
  // Takes the focus at each opening, once the dialog is drawn.
  initialFocus?: RefObject<HTMLElement | null>;
  children?: ReactNode;
}

export function DialogFrame(props: DialogFrameProps) {
  const { onClose, initialFocus } = props;
  useEscapeLayer(true, onClose);
  useEffect(() => {
    if (!initialFocus) return;
    const timer = setTimeout(() => initialFocus.current?.focus(), 0);
    return () => clearTimeout(timer);
  }, [initialFocus]);
  return (
    <div
      style={backdropStyle(props.layer)}
      {...props.backdropData}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose?.();
      }}
    >
      <div role="dialog" aria-modal="true" aria-label={props.label} style={props.panelStyle}>
        {props.children}
      </div>
    </div>
  );
}

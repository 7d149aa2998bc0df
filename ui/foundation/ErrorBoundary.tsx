import { Component, type CSSProperties, type ReactNode } from "react";

import { withEmojiFont } from "./fonts";
import { palette } from "./palette";

const pageStyle: CSSProperties = {
  minHeight: "100vh",
  display: "flex",
  alignItems: "center",
  justifyContent: "center",
  padding: 16,
  fontFamily: withEmojiFont("system-ui"),
  background: palette.page,
};

const cardStyle: CSSProperties = {
  maxWidth: 420,
  width: "100%",
  border: `1px solid ${palette.line}`,
  background: palette.white,
  borderRadius: 10,
  padding: 16,
  boxShadow: "0 8px 24px rgba(0,0,0,0.12)",
};

const titleStyle: CSSProperties = { fontWeight: 700, marginBottom: 8 };
const hintStyle: CSSProperties = { fontSize: 14, color: palette.greyHintText, marginBottom: 12 };

// Fixed English: it must show even when the texts are what failed.
export function ErrorPanel() {
  return (
    <div style={pageStyle}>
      <div style={cardStyle}>
        <div style={titleStyle}>Something went wrong</div>
        <div style={hintStyle}>Please restart the app window.</div>
      </div>
    </div>
  );
}

interface ErrorBoundaryState {
  hasError: boolean;
}

// After a render failure the page shows only the panel until the window is reopened.
export class ErrorBoundary extends Component<{ children?: ReactNode }, ErrorBoundaryState> {
  override state: ErrorBoundaryState = { hasError: false };

  static getDerivedStateFromError(): ErrorBoundaryState {
    return { hasError: true };
  }

  override componentDidCatch(error: unknown): void {
    console.error("[Client ErrorBoundary]", error);
  }

  override render() {
    return this.state.hasError ? <ErrorPanel /> : this.props.children;
  }
}

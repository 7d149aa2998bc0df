import { Fragment, type ReactNode } from "react";

import { isolatedRuns } from "./isolation";

interface IsolatedTextProps {
  // A sentence whose texts of the user are marked by `isolate`.
  text: string;
  draw?: (text: string) => ReactNode;
}

const asIs = (text: string): ReactNode => text;

// The sentence with each marked text drawn as a <bdi>, which takes its direction from its own
// text and is laid out as one piece inside the sentence. The pieces stand in one element: when
// a block's content of several pieces goes at once, the web view repaints only where the first
// piece stood and leaves the rest on screen, but it repaints a single element whole.
export function IsolatedText({ text, draw = asIs }: IsolatedTextProps) {
  return (
    <span>
      {isolatedRuns(text).map((run, index) =>
        run.isolated ? (
          <bdi key={index}>{draw(run.text)}</bdi>
        ) : (
          <Fragment key={index}>{draw(run.text)}</Fragment>
        ),
      )}
    </span>
  );
}

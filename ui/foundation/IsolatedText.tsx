import { Fragment, type ReactNode } from "react";

import { isolatedRuns } from "./isolation";

interface IsolatedTextProps {
  // A sentence whose texts of the user are marked by `isolate`.
  text: string;
  draw?: (text: string) => ReactNode;
}

const asIs = (text: string): ReactNode => text;

// The sentence with each marked text drawn as a <bdi>, which takes its direction from its own
// text and is laid out as one piece inside the sentence.
export function IsolatedText({ text, draw = asIs }: IsolatedTextProps) {
  return (
    <>
      {isolatedRuns(text).map((run, index) =>
        run.isolated ? (
          <bdi key={index}>{draw(run.text)}</bdi>
        ) : (
          <Fragment key={index}>{draw(run.text)}</Fragment>
        ),
      )}
    </>
  );
}

// Links in message text: where they are, what they open.
import { applyEmoticons } from "../foundation";

export function normalizeLinkUrl(text: string): string {
  const trimmed = text.trim();
  if (trimmed === "" || /^https?:\/\/$/i.test(trimmed)) return "";
  if (/^https?:\/\//i.test(trimmed)) return trimmed;
  if (/^www\./i.test(trimmed)) return `https://${trimmed}`;
  return "";
}

const TRAILING = new Set([")", "]", ",", ".", "!", "?", ":", ";", '"', "'"]);

export function splitTrailingPunctuation(text: string): { url: string; trailing: string } {
  let end = text.length;
  while (end > 0 && TRAILING.has(text.charAt(end - 1))) end -= 1;
  return { url: text.slice(0, end), trailing: text.slice(end) };
}

// The host opens only lower-case schemes.
export function lowerCaseScheme(url: string): string {
  return url.replace(/^[a-z][a-z0-9+.-]*:/i, (scheme) => scheme.toLowerCase());
}

// "text" has its emoticons replaced; "plain" stays as written.
export type TextSegment =
  | { kind: "text"; text: string }
  | { kind: "plain"; text: string }
  | { kind: "link"; text: string; url: string };

const LINK_TOKEN = /https?:\/\/\S*|https?:\/\S*|www\.[^\s<]+/gi;

function tokenSegments(token: string): TextSegment[] {
  const { url: written, trailing } = splitTrailingPunctuation(token);
  const url = normalizeLinkUrl(written);
  if (url === "") return [{ kind: "plain", text: token }];
  const link: TextSegment = { kind: "link", text: written, url: lowerCaseScheme(url) };
  return trailing === "" ? [link] : [link, { kind: "plain", text: trailing }];
}

export function tokenizeMessageText(text: string): TextSegment[] {
  const segments: TextSegment[] = [];
  const addText = (stretch: string) => {
    if (stretch !== "") segments.push({ kind: "text", text: applyEmoticons(stretch) });
  };
  let from = 0;
  for (const match of text.matchAll(LINK_TOKEN)) {
    addText(text.slice(from, match.index));
    segments.push(...tokenSegments(match[0]));
    from = match.index + match[0].length;
  }
  addText(text.slice(from));
  return segments;
}

// Link helpers of the shared library.

// A link in running text: "http(s)://" and then anything up to white space, or "www." and then
// anything up to white space or "<".
export const URL_PATTERN = /(https?:\/\/\S+|www\.[^\s<]+)/gi;

const TRAILING_PUNCTUATION = new Set([")", "]", ",", ".", "!", "?", ":", ";", "'", '"']);

export interface LinkToken {
  url: string;
  trailing: string;
}

// Takes sentence punctuation off the end of a token that holds a link.
export function splitLinkToken(token: string): LinkToken {
  let end = token.length;
  while (end > 0 && TRAILING_PUNCTUATION.has(token.charAt(end - 1))) end -= 1;
  return { url: token.slice(0, end), trailing: token.slice(end) };
}

// An address that can be opened, or the empty text.
export function normalizeUrl(text: string): string {
  const trimmed = text.trim();
  if (/^https?:\/\//i.test(trimmed)) return trimmed;
  if (/^www\./i.test(trimmed)) return `https://${trimmed}`;
  return "";
}

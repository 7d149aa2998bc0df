// Text helpers of the buddy list. Service values are shown even when a field has another type,
// read with the contract's asText (numbers and truth values as their text, anything else as "").
import { asText } from "../contract";

export { asText };

// Trimmed; longer than max UTF-16 units: the first max - 3 units and "...".
export function truncateText(text: unknown, max: number): string {
  const trimmed = asText(text).trim();
  if (trimmed.length <= max) return trimmed;
  return `${trimmed.slice(0, Math.max(0, max - 3))}...`;
}

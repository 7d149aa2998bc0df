// Text helpers of the buddy list.

// Service values are shown even when a field has another type: numbers and truth values as their
// text, anything else as "".
export function asText(value: unknown): string {
  if (typeof value === "string") return value;
  if (typeof value === "number" || typeof value === "boolean" || typeof value === "bigint") {
    return String(value);
  }
  return "";
}

// Trimmed; longer than max UTF-16 units: the first max - 3 units and "...".
export function truncateText(text: unknown, max: number): string {
  const trimmed = asText(text).trim();
  if (trimmed.length <= max) return trimmed;
  return `${trimmed.slice(0, Math.max(0, max - 3))}...`;
}

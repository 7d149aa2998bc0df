// For test files that run in Node (its own fetch, FormData and File, which the service's uploads
// need): small pictures. The stand-in service is ui/testing's.
import { encodeBlankPng } from "../../tests/service/png";

// A small valid PNG, one for each seed.
export function pngBytes(seed: number): Uint8Array<ArrayBuffer> {
  return new Uint8Array(encodeBlankPng(seed + 1, 1));
}

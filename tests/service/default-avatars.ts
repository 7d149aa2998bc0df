import { encodePng } from "./png";

// The service's default avatars: a head-and-shoulders figure on a coloured tile, drawn at
// start-up. Each has a full-size picture (what /users/<id>/avatar serves after it was chosen)
// and a thumbnail (what the picker shows).

export interface DefaultAvatar {
  id: string;
  name: string;
  png: Buffer;
  thumbnailPng: Buffer;
}

type Rgb = readonly [number, number, number];

const PALETTE: readonly { id: string; name: string; tile: Rgb; figure: Rgb }[] = [
  { id: "sunrise", name: "Sunrise", tile: [249, 168, 37], figure: [255, 243, 214] },
  { id: "ocean", name: "Ocean", tile: [30, 136, 229], figure: [220, 238, 255] },
  { id: "forest", name: "Forest", tile: [46, 125, 50], figure: [220, 245, 220] },
  { id: "grape", name: "Grape", tile: [123, 31, 162], figure: [243, 222, 255] },
  { id: "slate", name: "Slate", tile: [84, 110, 122], figure: [230, 236, 240] },
  { id: "coral", name: "Coral", tile: [239, 83, 80], figure: [255, 228, 228] },
];

export const AVATAR_SIZE = 128;
export const THUMBNAIL_SIZE = 64;

function draw(size: number, tile: Rgb, figure: Rgb): Buffer {
  const pixels = new Uint8Array(size * size * 4);
  const s = size;
  for (let y = 0; y < s; y++) {
    for (let x = 0; x < s; x++) {
      // Pixel centres in units of the tile's size.
      const u = (x + 0.5) / s;
      const v = (y + 0.5) / s;
      const head = (u - 0.5) ** 2 + (v - 0.4) ** 2 < 0.18 ** 2;
      const shoulders = v > 0.66 && ((u - 0.5) / 0.36) ** 2 + ((v - 1.02) / 0.36) ** 2 < 1;
      const colour = head || shoulders ? figure : tile;
      const i = (y * s + x) * 4;
      pixels[i] = colour[0];
      pixels[i + 1] = colour[1];
      pixels[i + 2] = colour[2];
      pixels[i + 3] = 255;
    }
  }
  return encodePng(s, s, pixels);
}

let cache: readonly DefaultAvatar[] | undefined;

export function defaultAvatars(): readonly DefaultAvatar[] {
  cache ??= PALETTE.map(({ id, name, tile, figure }) => ({
    id,
    name,
    png: draw(AVATAR_SIZE, tile, figure),
    thumbnailPng: draw(THUMBNAIL_SIZE, tile, figure),
  }));
  return cache;
}

export function findDefaultAvatar(id: string): DefaultAvatar | undefined {
  return defaultAvatars().find((avatar) => avatar.id === id);
}

export function thumbnailPath(id: string): string {
  return `/avatars/defaults/${id}.png`;
}

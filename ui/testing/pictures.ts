// Real pictures for view tests: small ones that may be shown, and ones too large to decode.
import { encodeBlankPng } from "../../tests/service/png";

export {
  AVIF_PICTURE,
  avifClaiming,
  encodeBmp,
  encodeCursor,
  encodeGif,
  encodeIconBitmap,
  encodeIconPng,
  encodeJpeg,
  encodeWebpExtended,
  encodeWebpLossless,
  encodeWebpLossy,
  PICTURE_TYPES,
  type PictureType,
} from "../../tests/service/pictures";
export { encodeBlankPng };

export const pictureBytes = (width = 3, height = 2): Uint8Array<ArrayBuffer> =>
  new Uint8Array(encodeBlankPng(width, height));

export const pictureDataUrl = (width = 3, height = 2): string =>
  `data:image/png;base64,${Buffer.from(pictureBytes(width, height)).toString("base64")}`;

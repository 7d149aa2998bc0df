// Reads what the X server knows about the client's windows.
import { execFile } from "node:child_process";
import { promisify } from "node:util";

const run = promisify(execFile);

// The pixels of a window as the screen shows them, read from the X server (what the program has
// painted there, not what its web view would paint now).
export interface WindowPixels {
  width: number;
  height: number;
  // 0xRRGGBB of the pixel at (x, y).
  at(x: number, y: number): number;
}

// Reads the ZPixmap that `xwd` writes: a header of 25 big-endian words, the window's name, the
// colour map, then the rows.
export function readXwd(file: Buffer): WindowPixels {
  const word = (index: number) => file.readUInt32BE(index * 4);
  const [headerSize, width, height, byteOrder, bitsPerPixel, bytesPerLine] = [
    word(0),
    word(4),
    word(5),
    word(7),
    word(11),
    word(12),
  ];
  const masks = [word(14), word(15), word(16)];
  if (bitsPerPixel !== 32 && bitsPerPixel !== 24) {
    throw new Error(`xwd: ${bitsPerPixel} bits per pixel`);
  }
  const bytesPerPixel = bitsPerPixel / 8;
  const start = headerSize + word(19) * 12;
  const channel = (pixel: number, mask: number) => {
    const shift = Math.log2(mask & -mask);
    return ((pixel & mask) >>> shift) & 0xff;
  };
  return {
    width,
    height,
    at(x, y) {
      const offset = start + y * bytesPerLine + x * bytesPerPixel;
      const pixel =
        byteOrder === 0
          ? file.readUIntLE(offset, bytesPerPixel)
          : file.readUIntBE(offset, bytesPerPixel);
      const [red = 0, green = 0, blue = 0] = masks.map((mask) => channel(pixel, mask));
      return (red << 16) | (green << 8) | blue;
    },
  };
}

export class X11 {
  constructor(private readonly display: string) {}

  async command(program: string, args: string[]): Promise<string> {
    const { stdout } = await run(program, args, { env: { ...process.env, DISPLAY: this.display } });
    return stdout;
  }

  // The top-level windows of a process whose title is `title`.
  async windowsOf(pid: number, title?: string): Promise<string[]> {
    const args = ["search", "--onlyvisible", "--pid", String(pid)];
    // Both conditions must hold (xdotool's default is either).
    if (title !== undefined) args.push("--all", "--name", `^${escapeRegExp(title)}$`);
    const out = await this.command("xdotool", args).catch(() => "");
    return out.split("\n").filter(Boolean);
  }

  async property(window: string, name: string): Promise<string> {
    return this.command("xprop", ["-id", window, name]);
  }

  async pixels(window: string): Promise<WindowPixels> {
    const { stdout } = await run("xwd", ["-id", window, "-silent"], {
      env: { ...process.env, DISPLAY: this.display },
      encoding: "buffer",
      maxBuffer: 64 * 1024 * 1024,
    });
    return readXwd(stdout);
  }

  async geometry(window: string): Promise<{ width: number; height: number }> {
    const out = await this.command("xwininfo", ["-id", window]);
    const width = Number(/Width:\s+(\d+)/.exec(out)?.[1]);
    const height = Number(/Height:\s+(\d+)/.exec(out)?.[1]);
    return { width, height };
  }
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

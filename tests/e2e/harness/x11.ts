// Reads what the X server knows about the client's windows.
import { execFile } from "node:child_process";
import { promisify } from "node:util";

const run = promisify(execFile);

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

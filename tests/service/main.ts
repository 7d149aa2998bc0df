import { parseArgs } from "node:util";
import { DEFAULT_PORT, startService } from "./index";

// Command line: npx tsx tests/service/main.ts [--port N] [--host H] [--control-port N]
//   [--origin O]... [--no-seed] [--verbose]

const USAGE =
  "usage: main.ts [--port N] [--host H] [--control-port N] [--origin O]... [--no-seed] [--verbose]";

function portOf(value: string | undefined, fallback: number | undefined): number | undefined {
  if (value === undefined) return fallback;
  const port = Number(value);
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error(`not a port: ${value}\n${USAGE}`);
    process.exit(2);
  }
  return port;
}

async function main(): Promise<void> {
  let values;
  try {
    ({ values } = parseArgs({
      options: {
        port: { type: "string" },
        host: { type: "string" },
        "control-port": { type: "string" },
        origin: { type: "string", multiple: true },
        "no-seed": { type: "boolean" },
        verbose: { type: "boolean" },
        help: { type: "boolean" },
      },
    }));
  } catch (error) {
    console.error(`${error instanceof Error ? error.message : String(error)}\n${USAGE}`);
    process.exit(2);
  }
  if (values.help) {
    console.log(USAGE);
    return;
  }
  const controlPort = portOf(values["control-port"], undefined);
  const service = await startService({
    port: portOf(values.port, DEFAULT_PORT) ?? DEFAULT_PORT,
    host: values.host ?? "127.0.0.1",
    seed: !values["no-seed"],
    verbose: values.verbose ?? false,
    extraOrigins: values.origin ?? [],
    ...(controlPort !== undefined ? { controlPort } : {}),
  });
  console.log(`stand-in service listening on ${service.url}`);
  if (service.controlUrl) console.log(`control API also on ${service.controlUrl}/_control/`);

  const shutDown = (): void => {
    void service.stop().then(() => process.exit(0));
  };
  process.once("SIGINT", shutDown);
  process.once("SIGTERM", shutDown);
}

main().catch((error: unknown) => {
  console.error(`stand-in service failed to start: ${String(error)}`);
  process.exit(1);
});

// Where the history and the attachment cache live, inside the product folder. Every builder that
// takes a user id or a day checks it first and throws instead of building a path.
import { APP_NAME, createDirectory, joinPath, resolveAppDataDir } from "../foundation";
import { isDayKey } from "./days";
import { isUserId } from "./ids";

const LATEST_FILE = "latest.json";
// The day latest.json owes while the conversation's older file cannot be migrated.
const OWED_LATEST_FILE = "latest-owed.json";

export async function productDir(): Promise<string> {
  return joinPath(await resolveAppDataDir(), APP_NAME);
}

function checkUserIds(...ids: unknown[]): void {
  for (const id of ids) if (!isUserId(id)) throw new Error("not a user id");
}

function checkDay(day: string): void {
  if (!isDayKey(day)) throw new Error("not a day key");
}

export async function historyRootDir(): Promise<string> {
  const dir = await joinPath(await productDir(), "history");
  await createDirectory(dir, { recursive: true });
  return dir;
}

export async function buddyHistoryDir(me: number, buddy: number): Promise<string> {
  checkUserIds(me, buddy);
  const dir = await joinPath(await historyRootDir(), `u_${me}`, `b_${buddy}`);
  await createDirectory(dir, { recursive: true });
  return dir;
}

export async function dayFile(me: number, buddy: number, day: string): Promise<string> {
  checkDay(day);
  return joinPath(await buddyHistoryDir(me, buddy), `${day}.json`);
}

// Where an unreadable day file's text is kept.
export async function corruptDayFile(
  me: number,
  buddy: number,
  day: string,
  stamp: number,
): Promise<string> {
  checkDay(day);
  return joinPath(await buddyHistoryDir(me, buddy), `${day}.json.corrupt-${Math.trunc(stamp)}`);
}

export async function latestDayFile(me: number, buddy: number): Promise<string> {
  return joinPath(await buddyHistoryDir(me, buddy), LATEST_FILE);
}

export async function owedLatestDayFile(me: number, buddy: number): Promise<string> {
  return joinPath(await buddyHistoryDir(me, buddy), OWED_LATEST_FILE);
}

// The older layout: one file per buddy, directly in "history".
export async function legacyHistoryFile(buddy: number): Promise<string> {
  checkUserIds(buddy);
  return joinPath(await historyRootDir(), `${buddy}.json`);
}

export async function attachmentsDir(): Promise<string> {
  const dir = await joinPath(await productDir(), "attachments");
  await createDirectory(dir, { recursive: true });
  return dir;
}

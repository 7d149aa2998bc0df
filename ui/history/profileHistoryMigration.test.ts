process.env.TZ = "Europe/Copenhagen";

import { afterEach, describe, expect, it, vi } from "vitest";

import {
  createProfileHistoryMigration,
  type ProfileHistoryMigrationDeps,
} from "./profileHistoryMigration";
import {
  BUDDY,
  dayPath,
  idsIn,
  localTime,
  ME,
  record,
  setUpStoreContext,
  tearDown,
  withChatHistory,
} from "./testSupport";

const DAY = "2024-03-10";
const OTHER = 8;
const NOW = localTime(2024, 3, 14, 18);

afterEach(tearDown);

const sectionOf = (...buddies: number[]) =>
  withChatHistory(
    Object.fromEntries(
      buddies.map((buddy) => [buddy, [record(`s${buddy}`, localTime(2024, 3, 10))]]),
    ),
  );

function setUpMigration(overrides: Partial<ProfileHistoryMigrationDeps> = {}) {
  const { host, context, tracked } = setUpStoreContext(() => NOW);
  const deps = {
    ...context,
    saveSettings: vi.fn(() => Promise.resolve()),
    onChatHistoryMigrated: vi.fn(),
    ...overrides,
  };
  return { host, deps, tracked, migration: createProfileHistoryMigration(deps) };
}

describe("migrateProfileChatHistory", () => {
  it("leaves out a buddy whose older file is not migrated, goes on with the others, and keeps the section", async () => {
    const { host, deps, tracked, migration } = setUpMigration();
    vi.mocked(deps.legacy.migrate).mockImplementation((_me, buddy) =>
      Promise.resolve(buddy !== BUDDY),
    );
    const settings = sectionOf(BUDDY, OTHER);
    expect(await migration.migrateProfileChatHistory(settings)).toBe(settings);
    expect(vi.mocked(deps.legacy.migrate).mock.calls).toEqual([
      [ME, BUDDY],
      [ME, OTHER],
    ]);
    expect(host.fs.exists(dayPath(DAY))).toBe(false);
    expect(idsIn(host, dayPath(DAY, ME, OTHER))).toEqual([`s${OTHER}`]);
    expect(deps.saveSettings).not.toHaveBeenCalled();
    expect(tracked).toHaveLength(1);
  });
});

describe("a kept section", () => {
  it("is tried again once for each new own id", async () => {
    let mine = 0;
    const { deps, migration } = setUpMigration({ currentUserId: () => mine });
    vi.mocked(deps.legacy.migrate).mockResolvedValue(false);
    await migration.migrateProfileChatHistory(sectionOf(BUDDY));
    expect(deps.legacy.migrate).not.toHaveBeenCalled();
    mine = ME;
    await migration.retryPendingChatHistory(ME);
    await migration.retryPendingChatHistory(ME);
    expect(deps.legacy.migrate).toHaveBeenCalledTimes(1);
    mine = 9;
    await migration.retryPendingChatHistory(9);
    expect(deps.legacy.migrate).toHaveBeenCalledTimes(2);
  });

  it("is migrated by one run for the calls that overlap it", async () => {
    let mine = 0;
    const { deps, tracked, migration } = setUpMigration({ currentUserId: () => mine });
    await migration.migrateProfileChatHistory(sectionOf(BUDDY));
    mine = ME;
    const first = migration.migratePendingChatHistory();
    expect(migration.migratePendingChatHistory()).toBe(first);
    expect(await first).toBe(true);
    expect(deps.legacy.migrate).toHaveBeenCalledOnce();
    expect(deps.onChatHistoryMigrated).toHaveBeenCalledOnce();
    expect(tracked).toHaveLength(1);
  });

  it("counts as migrated when the one told of it fails", async () => {
    let mine = 0;
    const { deps, migration } = setUpMigration({
      currentUserId: () => mine,
      onChatHistoryMigrated: vi.fn(() => {
        throw new Error("no settings to save");
      }),
    });
    await migration.migrateProfileChatHistory(sectionOf(BUDDY));
    mine = ME;
    expect(await migration.migratePendingChatHistory()).toBe(true);
    expect(await migration.migratePendingChatHistory()).toBe(true);
    expect(deps.legacy.migrate).toHaveBeenCalledOnce();
  });

  it("stays kept when a newer one is kept while it runs, and only the newer is left to migrate", async () => {
    let mine = 0;
    const { deps, migration } = setUpMigration({ currentUserId: () => mine });
    await migration.migrateProfileChatHistory(sectionOf(BUDDY));
    mine = ME;
    let finishFirst: (migrated: boolean) => void = () => undefined;
    vi.mocked(deps.legacy.migrate)
      .mockImplementationOnce(() => new Promise((resolve) => (finishFirst = resolve)))
      .mockResolvedValueOnce(false);
    const run = migration.migratePendingChatHistory();
    await migration.migrateProfileChatHistory(sectionOf(OTHER));
    finishFirst(true);
    expect(await run).toBe(true);
    expect(deps.onChatHistoryMigrated).not.toHaveBeenCalled();
    expect(await migration.migratePendingChatHistory()).toBe(true);
    expect(vi.mocked(deps.legacy.migrate).mock.calls.at(-1)).toEqual([ME, OTHER]);
    expect(deps.onChatHistoryMigrated).toHaveBeenCalledOnce();
  });
});

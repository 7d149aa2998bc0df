// What the store hands the units that change the day lists on its behalf.
import type { DayFiles } from "./dayFiles";
import type { LegacyMigration } from "./legacyMigration";

export interface StoreContext {
  days: DayFiles;
  legacy: LegacyMigration;
  now: () => number;
  // The own id, 0 while unknown.
  currentUserId: () => number;
  // Keeps the work in the store's running work, for a flush to wait for.
  track: <T>(work: Promise<T>) => Promise<T>;
}

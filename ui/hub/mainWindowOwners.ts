// The owners of the main window's concerns, made once per view. What they tell the main window
// reaches it through one hub whose members are stable and whose view is always the latest.
import { createConnection, createSettingsStore, type MainWindowHub } from "../hubCore";
import { connectionEventsOf } from "./connection";
import { createMainHistoryStore } from "./historyStore";

export type MainWindowOwners = Pick<MainWindowHub, "connection" | "settings" | "history">;
export type HubBase = Omit<MainWindowHub, "view" | keyof MainWindowOwners>;

// `baseOf` gives the members made before the owners; it is first asked once the owners are made.
export function createMainWindowOwners(baseOf: () => HubBase): MainWindowOwners {
  let hub: MainWindowHub | undefined;
  const hubOf = (): MainWindowHub => {
    if (hub === undefined) {
      const base = baseOf();
      hub = {
        ...base,
        ...owners,
        get view() {
          return base.latest();
        },
      };
    }
    return hub;
  };
  const settings = createSettingsStore();
  const owners: MainWindowOwners = {
    connection: createConnection(connectionEventsOf(hubOf)),
    settings,
    history: createMainHistoryStore({
      myUserId: () => hubOf().refs.myUserIdRef.current,
      settings,
    }),
  };
  return owners;
}

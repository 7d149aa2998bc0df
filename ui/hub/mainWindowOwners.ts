// The owners of the main window's concerns, made once per view. What they tell the main window
// reaches it through one hub whose members are stable and whose view is always the latest.
import {
  createConnection,
  createNotices,
  createOwnProfile,
  createOwnStatus,
  createPresence,
  createReauthentication,
  createRoster,
  createSettingsStore,
  type MainWindowHub,
  type MainWindowOwners,
} from "../hubCore";
import { connectionEventsOf } from "./connection";
import { createMainHistoryStore } from "./historyStore";

export type HubBase = Omit<MainWindowHub, "view" | keyof MainWindowOwners>;

// `baseOf` gives the members made before the owners.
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
  const { set, translate } = baseOf();
  const latest = () => hubOf().latest();
  const notices = createNotices({ set, latest, translate });
  const profile = createOwnProfile(set);
  const settings = createSettingsStore();
  const connection = createConnection(connectionEventsOf(hubOf));
  const owners: MainWindowOwners = {
    connection,
    settings,
    history: createMainHistoryStore({
      myUserId: profile.userId,
      settings,
    }),
    status: createOwnStatus({ settings, connection, set }),
    roster: createRoster({
      set,
      clearError: notices.clearError,
      showError: notices.showError,
    }),
    reauth: createReauthentication({ set, latest }),
    presence: createPresence(set),
    notices,
    profile,
  };
  return owners;
}

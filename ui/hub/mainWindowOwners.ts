// The owners of the main window's concerns, made once per view, each given the setters of the
// view values it keeps. What they tell the main window reaches it through one hub whose members
// are stable and whose view is always the latest.
import {
  createConnection,
  createNotices,
  createOtherWindows,
  createOwnProfile,
  createOwnStatus,
  createPageWatch,
  createPresence,
  createReauthentication,
  createRoster,
  createSettingsStore,
  type MainWindowHub,
  type MainWindowOwners,
  type MainWindowSetters,
} from "../hubCore";
import { connectionEventsOf } from "./connection";
import { createMainHistoryStore } from "./historyStore";

export type HubBase = Omit<MainWindowHub, "view" | keyof MainWindowOwners>;

// `baseOf` gives the members made before the owners.
export function createMainWindowOwners(
  baseOf: () => HubBase,
  set: MainWindowSetters,
): MainWindowOwners {
  const hubOf = (): MainWindowHub => hub;
  const { latest, translate } = baseOf();
  const settings = createSettingsStore();
  const connection = createConnection(connectionEventsOf(hubOf));
  const notices = createNotices({ set, latest, translate });
  const profile = createOwnProfile(set);
  const owners: MainWindowOwners = {
    connection,
    settings,
    history: createMainHistoryStore({ myUserId: profile.userId, settings }),
    status: createOwnStatus({ settings, connection, set }),
    roster: createRoster({ set, clearError: notices.clearError, showError: notices.showError }),
    reauth: createReauthentication({ set, latest }),
    presence: createPresence(set),
    notices,
    profile,
    windows: createOtherWindows(),
    page: createPageWatch(),
  };
  const hub: MainWindowHub = {
    ...baseOf(),
    ...owners,
    get view() {
      return latest();
    },
  };
  return owners;
}

import { beforeEach, describe, expect, it } from "vitest";

import { createReauthentication, type Reauthentication } from "./reauth";

let view: Record<string, unknown>;
let reauth: Reauthentication;

beforeEach(() => {
  view = { reauthEmail: "", reauthError: "" };
  const setter = (name: string) => (value: unknown) => {
    view[name] =
      typeof value === "function" ? (value as (old: unknown) => unknown)(view[name]) : value;
  };
  reauth = createReauthentication({
    set: {
      setReauthOpen: setter("reauthOpen"),
      setReauthReason: setter("reauthReason"),
      setReauthError: setter("reauthError"),
      setReauthPassword: setter("reauthPassword"),
      setReauthEmail: setter("reauthEmail"),
    },
    latest: () => ({ reauthError: String(view.reauthError) }),
  });
});

describe("the dialog", () => {
  it("opens with the reason, the error and the password cleared, and the remembered address", () => {
    view.reauthPassword = "old";
    reauth.open("http 401 /buddies", "alice@example.com");
    expect(reauth.isOpen()).toBe(true);
    expect(view).toMatchObject({
      reauthOpen: true,
      reauthReason: "http 401 /buddies",
      reauthError: "",
      reauthPassword: "",
      reauthEmail: "alice@example.com",
    });
  });

  it("keeps an address the user typed", () => {
    view.reauthEmail = "typed@example.com";
    reauth.open("ws policy", "alice@example.com");
    expect(view.reauthEmail).toBe("typed@example.com");
  });

  it("closes with the password and the reason cleared", () => {
    reauth.open("ws policy", "");
    view.reauthPassword = "secret";
    reauth.close();
    expect(reauth.isOpen()).toBe(false);
    expect(view).toMatchObject({ reauthOpen: false, reauthPassword: "", reauthReason: "" });
  });
});

describe("the log-in's error", () => {
  it("is shown again from its cause after a language change, until it is cleared", () => {
    reauth.showError(new Error("Wrong password"), { actionKey: "actions.login" });
    const shown = view.reauthError;
    expect(shown).not.toBe("");
    view.reauthError = "stale";
    reauth.retranslateError();
    expect(view.reauthError).toBe(shown);
    reauth.clearError();
    reauth.retranslateError();
    expect(view.reauthError).toBe("");
  });
});

describe("the owed unread counts", () => {
  it("are taken once", () => {
    expect(reauth.takeOwedUnreadCounts()).toBe(false);
    reauth.oweUnreadCounts();
    expect(reauth.takeOwedUnreadCounts()).toBe(true);
    expect(reauth.takeOwedUnreadCounts()).toBe(false);
  });
});

describe("stop", () => {
  it("is remembered", () => {
    expect(reauth.isStopped()).toBe(false);
    reauth.stop();
    expect(reauth.isStopped()).toBe(true);
  });
});

import { looksLikeEmail } from "../../accounts";
import { nowSeconds, type ServiceCore } from "../../core";
import { ServiceError } from "../../errors";
import { readText } from "../../readers";
import { json } from "../reply";
import type { Route } from "../router";

// Sign-in and account creation; both answer {"token"}.

const PASSWORD_MIN = 6;
const NAME_MAX = 64;

function tokenFor(core: ServiceCore, userId: number): { token: string } {
  return { token: core.tokens.issue(userId, core.tokenTtlSeconds, nowSeconds()) };
}

export const authRoutes: Route[] = [
  {
    method: "POST",
    path: "/auth/login",
    public: true,
    async handle({ core, readJson }) {
      const body = await readJson();
      const email = readText(body, "email") ?? "";
      const password = readText(body, "password") ?? "";
      if (email.trim() === "" || password === "") {
        throw new ServiceError(400, "email and password are required");
      }
      const user = core.store.checkLogin(email, password);
      if (!user) throw new ServiceError(401, "invalid email or password");
      return json(tokenFor(core, user.userId));
    },
  },
  {
    method: "POST",
    path: "/auth/register",
    public: true,
    async handle({ core, readJson }) {
      const body = await readJson();
      const email = (readText(body, "email") ?? "").trim();
      const password = readText(body, "password") ?? "";
      const displayName = (readText(body, "displayName") ?? "").trim();
      const code = (readText(body, "inviteCode") ?? "").trim().toUpperCase();
      if (email === "" || password === "" || displayName === "" || code === "") {
        throw new ServiceError(400, "email, password, display name and invite code are required");
      }
      const invite = core.store.invites.get(code);
      if (!invite || (!invite.reusable && invite.used)) {
        throw new ServiceError(403, "invalid invite code");
      }
      if (!looksLikeEmail(email)) throw new ServiceError(400, "invalid email address");
      if (password.length < PASSWORD_MIN) {
        throw new ServiceError(400, `password must be at least ${PASSWORD_MIN} characters`);
      }
      if (displayName.length > NAME_MAX) throw new ServiceError(400, "display name is too long");
      if (core.store.userByEmail(email)) throw new ServiceError(409, "email already registered");
      const user = core.store.addUser({ email, password, displayName });
      invite.used = true;
      return json(tokenFor(core, user.userId));
    },
  },
];

// The two ways in from the sign-in screen. Each resolves with the stored token.
import { login, registerInviteOnly } from "../service";
import { recordLastLoginEmail } from "./rememberedLogin";

// The address is in the settings file before the caller shows the main window: that window loads
// the file when it starts and later saves its own copy whole.
export async function logInAndRemember(email: string, password: string): Promise<string> {
  const token = await login(email, password);
  await recordLastLoginEmail(email);
  return token;
}

// A created account leaves the settings alone.
export function createAccount(
  email: string,
  password: string,
  displayName: string,
  inviteCode: string,
): Promise<string> {
  return registerInviteOnly(email, password, displayName, inviteCode);
}

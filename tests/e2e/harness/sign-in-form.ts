// The sign-in screen's form, filled in and sent as a user does.

// Waits for the form in the window the driver is in, fills in the address and the password, and
// submits it.
export async function submitSignInForm(
  browser: WebdriverIO.Browser,
  email: string,
  password = "password",
): Promise<void> {
  await browser.$('input[type="email"]').waitForExist();
  await browser.$('input[type="email"]').setValue(email);
  await browser.$('input[type="password"]').setValue(password);
  await browser.$('button[type="submit"]').click();
}

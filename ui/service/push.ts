// Web Push helpers for a page that runs a service worker of its own; no window of the client
// calls them. The service's key is a VAPID application-server key (RFC 8292).
import { httpBase } from "./config";
import { authorisedFetch } from "./request";
import { serviceFetch } from "./serviceFetch";
import { getToken } from "./token";

export interface PushStatus {
  supported: boolean;
  permission: NotificationPermission;
  subscribed: boolean;
}

function hasServiceWorker(): boolean {
  return typeof navigator !== "undefined" && "serviceWorker" in navigator;
}

function hasNotifications(): boolean {
  return "Notification" in globalThis;
}

export function isPushSupported(): boolean {
  return hasServiceWorker() && "PushManager" in globalThis && hasNotifications();
}

export function getNotificationPermission(): NotificationPermission {
  return hasNotifications() ? Notification.permission : "denied";
}

export async function requestNotificationPermission(): Promise<NotificationPermission> {
  if (!hasNotifications()) throw new Error("Notifications not supported");
  const permission = await Notification.requestPermission();
  console.log("[Push] Notification permission:", permission);
  return permission;
}

function base64UrlToBytes(text: string): Uint8Array<ArrayBuffer> {
  const padded = text + "=".repeat((4 - (text.length % 4)) % 4);
  const binary = atob(padded.replace(/-/g, "+").replace(/_/g, "/"));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

function bytesToBase64(bytes: Uint8Array): string {
  let binary = "";
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary);
}

function keyBytes(key: unknown): Uint8Array | null {
  if (key instanceof ArrayBuffer) return new Uint8Array(key);
  if (ArrayBuffer.isView(key)) return new Uint8Array(key.buffer, key.byteOffset, key.byteLength);
  return null;
}

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  return a.length === b.length && a.every((byte, i) => byte === b[i]);
}

function encodedKey(subscription: PushSubscription, name: PushEncryptionKeyName): string {
  return bytesToBase64(keyBytes(subscription.getKey(name)) ?? new Uint8Array());
}

// The push requests take every refusal as a plain failure: a 401 is not announced.
function sendPushRequest(path: string, token: string, json: unknown): Promise<Response> {
  return authorisedFetch(path, {
    method: "POST",
    token,
    body: { json },
    refused: "reply",
    on401: "quiet",
  });
}

// Registers the subscription with the service.
export async function sendSubscriptionToServer(
  subscription: PushSubscription,
  deviceType = "web",
): Promise<void> {
  const token = getToken();
  if (!token) throw new Error("Not authenticated");
  const reply = await sendPushRequest("/push/subscribe", token, {
    endpoint: subscription.endpoint,
    keys: { p256dh: encodedKey(subscription, "p256dh"), auth: encodedKey(subscription, "auth") },
    deviceType,
  });
  if (!reply.ok) throw new Error("Failed to send subscription to server");
  console.log("[Push] Subscription sent to server");
}

async function fetchServiceKey(): Promise<string> {
  const reply = await serviceFetch(`${httpBase()}/push/vapid-public-key`);
  if (!reply.ok) throw new Error("Failed to get VAPID public key");
  const data: unknown = await reply.json();
  const key: unknown =
    typeof data === "object" && data !== null ? (data as Record<string, unknown>).publicKey : "";
  return typeof key === "string" ? key : "";
}

export async function subscribeToPush(): Promise<PushSubscription | null> {
  if (!isPushSupported()) {
    console.warn("[Push] Push notifications not supported");
    return null;
  }
  try {
    const permission = await requestNotificationPermission();
    if (permission !== "granted") {
      console.log("[Push] Permission not granted:", permission);
      return null;
    }
    const registration = await navigator.serviceWorker.ready;
    const publicKey = await fetchServiceKey();
    if (publicKey === "") {
      console.warn("[Push] Server returned empty VAPID key");
      return null;
    }
    const serviceKey = base64UrlToBytes(publicKey);
    let subscription = await registration.pushManager.getSubscription();
    if (subscription) {
      const current = keyBytes(subscription.options.applicationServerKey);
      if (current && !sameBytes(current, serviceKey)) {
        console.log("[Push] Detected VAPID key change, re-subscribing");
        await subscription.unsubscribe();
        subscription = null;
      } else {
        console.log("[Push] Already subscribed locally");
      }
    }
    if (!subscription) {
      subscription = await registration.pushManager.subscribe({
        userVisibleOnly: true,
        applicationServerKey: serviceKey,
      });
      console.log("[Push] Successfully subscribed to push");
    }
    return subscription;
  } catch (error) {
    console.error("[Push] Failed to subscribe:", error);
    return null;
  }
}

export async function unsubscribeFromPush(): Promise<boolean> {
  if (!isPushSupported()) return false;
  try {
    const registration = await navigator.serviceWorker.ready;
    const subscription = await registration.pushManager.getSubscription();
    if (!subscription) {
      console.log("[Push] No active subscription");
      return true;
    }
    const endpoint = subscription.endpoint;
    await subscription.unsubscribe();
    const token = getToken();
    if (token) await sendPushRequest("/push/unsubscribe", token, { endpoint });
    console.log("[Push] Successfully unsubscribed");
    return true;
  } catch (error) {
    console.error("[Push] Failed to unsubscribe:", error);
    return false;
  }
}

export async function getPushStatus(): Promise<PushStatus> {
  if (!isPushSupported()) return { supported: false, permission: "denied", subscribed: false };
  const permission = getNotificationPermission();
  let subscribed = false;
  try {
    const registration = await navigator.serviceWorker.ready;
    subscribed = (await registration.pushManager.getSubscription()) !== null;
  } catch {
    // asking failed: not subscribed
  }
  return { supported: true, permission, subscribed };
}

export async function initializePushNotifications(deviceType = "web"): Promise<boolean> {
  try {
    const subscription = await subscribeToPush();
    if (!subscription) return false;
    await sendSubscriptionToServer(subscription, deviceType);
    return true;
  } catch (error) {
    console.error("[Push] Failed to initialize push notifications:", error);
    return false;
  }
}

export async function resubscribeToPush(deviceType = "web"): Promise<boolean> {
  try {
    await unsubscribeFromPush();
    return await initializePushNotifications(deviceType);
  } catch (error) {
    console.error("[Push] Failed to re-subscribe:", error);
    return false;
  }
}

// Sends the local subscription to the service again; true once the service took it.
export async function isPushSubscribedOnServer(deviceType = "web"): Promise<boolean> {
  if (!isPushSupported()) return false;
  try {
    const registration = await navigator.serviceWorker.ready;
    const subscription = await registration.pushManager.getSubscription();
    if (!subscription) return false;
    await sendSubscriptionToServer(subscription, deviceType);
    return true;
  } catch (error) {
    console.error("[Push] Failed to verify server subscription state:", error);
    return false;
  }
}

export async function sendLocalPushTestNotification(
  title = "Nuvik test",
  body = "Push notifications are working.",
): Promise<boolean> {
  if (!hasServiceWorker()) return false;
  try {
    const registration = await navigator.serviceWorker.ready;
    if (!registration.active) return false;
    registration.active.postMessage({
      type: "SHOW_NOTIFICATION",
      title,
      body,
      data: { msgId: `test-${Date.now()}` },
    });
    return true;
  } catch (error) {
    console.error("[Push] Failed to send local test notification:", error);
    return false;
  }
}

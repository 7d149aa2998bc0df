// For the window's view tests: the chat window in the fake host's window "chat-7", beside "main",
// whose listeners record what the chat window tells it.
import { act, render, type RenderResult } from "@testing-library/react";
import { type Mock, vi } from "vitest";

import {
  desktopPlatformAdapter,
  type EventRecord,
  type HostBackend,
  i18n,
  initI18n,
  installHostBackend,
  setPlatformAdapter,
  type StopListening,
  TranslationProvider,
} from "../foundation";
import {
  createFakeHost,
  type FakeHost,
  installSoundRecorder,
  type SoundRecorder,
} from "../testing";
import { ChatWindow } from "./ChatWindow";
import { pageNavigation } from "../contract";

export const OWN = "chat-7";
const BUDDY = 7;
export const ADDRESS = "/chat?buddy=123%20456%20789&name=Ann%20B&uid=7&myName=Bob";

// Everything the chat window sends, as the main window hears it.
export const TO_MAIN = [
  "chat:read",
  "presence:request",
  "user:active",
  "activity:clear",
  "requestCachedMessages",
  "requestChatHistory",
  "chat:typing",
  "chat:nudge",
  "chat:closed",
  "clearCachedMessages",
  "chat:send",
  "auth:required",
  "open:url",
];

export interface Heard {
  event: string;
  payload: unknown;
}

export interface ChatWindowWorld {
  host: FakeHost;
  sounds: SoundRecorder;
  heard: Heard[];
  // Calls to the host's listenEvent made by the chat window's page, with their target.
  listens: { event: string; target: string | undefined }[];
  replaced: Mock<(path: string) => void>;
  // When main heard "requestCachedMessages": the chat window's events with a listener.
  listenersAtFirstRequest: string[];
  // Whether main answers a presence request, as a signed-in main window does: with the last
  // presence it forwarded for the buddy.
  answersPresence: boolean;
  lastPresence: Record<string, unknown>;
  // Main stops listening to one of the events it hears (and can listen again).
  mainListens(event: string, listens: boolean): Promise<void>;
}

const CONVERSATION_EVENTS = [
  "cachedMessages",
  "chat:history",
  "chat:recv",
  "presence:update",
  "typing:update",
  "nudge:recv",
  "chat:error",
];

export async function setUpWorld(
  wrap: (backend: HostBackend) => HostBackend = (backend) => backend,
): Promise<ChatWindowWorld> {
  initI18n("en");
  setPlatformAdapter(desktopPlatformAdapter);
  const host = createFakeHost({ windows: ["main", OWN, "chat-8"] });
  const world: ChatWindowWorld = {
    host,
    sounds: installSoundRecorder(),
    heard: [],
    listens: [],
    replaced: vi.fn<(path: string) => void>(),
    listenersAtFirstRequest: [],
    answersPresence: true,
    lastPresence: { userId: BUDDY, state: "online", note: "", nowPlaying: "", avatarVersion: 0 },
    mainListens: async (event, listens) => {
      mainStops.get(event)?.();
      mainStops.delete(event);
      if (listens) mainStops.set(event, await listenInMain(event));
    },
  };
  const backend = host.window(OWN);
  installHostBackend(
    wrap({
      ...backend,
      listenEvent(event, handler, options) {
        world.listens.push({ event, target: options.target });
        return backend.listenEvent(event, handler, options);
      },
    }),
  );
  vi.spyOn(pageNavigation, "replace").mockImplementation(world.replaced);
  const main = host.window("main");
  const mainStops = new Map<string, StopListening>();
  const listenInMain = (event: string) =>
    main.listenEvent(
      event,
      (record: EventRecord) => {
        world.heard.push({ event, payload: record.payload });
        if (event === "presence:request" && world.answersPresence) {
          void main.emitToWindow(OWN, "presence:update", world.lastPresence);
        }
        if (event === "requestCachedMessages" && world.listenersAtFirstRequest.length === 0) {
          world.listenersAtFirstRequest = CONVERSATION_EVENTS.filter(
            (name) => host.listenerCount(name, OWN) === 1,
          );
        }
      },
      {},
    );
  for (const event of TO_MAIN) mainStops.set(event, await listenInMain(event));
  localStorage.setItem("im_token", "aaa.bbb.ccc");
  return world;
}

// Opens the window and lets it start; what it sent while starting is forgotten unless kept.
export async function openChatWindow(
  world: ChatWindowWorld,
  address = ADDRESS,
  { keepHeard = false } = {},
): Promise<RenderResult> {
  history.replaceState(null, "", address);
  const view = render(
    <TranslationProvider i18n={i18n}>
      <ChatWindow />
    </TranslationProvider>,
  );
  await settle(world);
  if (!keepHeard) world.heard.length = 0;
  return view;
}

// Lets every delivery and what it started run, under fake timers too.
export async function settle(world: ChatWindowWorld): Promise<void> {
  await act(async () => {
    await world.host.flush();
  });
}

export async function advance(world: ChatWindowWorld, ms: number): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
    await world.host.flush();
  });
}

// The main window answering or forwarding: to all windows, or to one label.
export async function fromMain(
  world: ChatWindowWorld,
  event: string,
  payload: Record<string, unknown>,
  label?: string,
): Promise<void> {
  if (event === "presence:update" && payload.userId === BUDDY) world.lastPresence = payload;
  await act(async () => {
    const main = world.host.window("main");
    await (label === undefined
      ? main.emitToAllWindows(event, payload)
      : main.emitToWindow(label, event, payload));
    await world.host.flush();
  });
}

export const heardNames = (world: ChatWindowWorld) => world.heard.map((each) => each.event);

export const heardOf = (world: ChatWindowWorld, event: string) =>
  world.heard.filter((each) => each.event === event).map((each) => each.payload);

export const lineTexts = (container: HTMLElement) =>
  [...container.querySelectorAll("[data-line]")].map((line) => line.textContent);

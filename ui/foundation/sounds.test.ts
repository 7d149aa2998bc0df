import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { createFakeHost, installSoundRecorder, type SoundRecorder } from "../testing";
import { installHostBackend } from "./host";
import {
  audioState,
  NEW_MESSAGE_SOUND_URL,
  NUDGE_SOUND_URL,
  playSoundEffect,
  type PlaySoundOptions,
  setAudioPort,
  SOUND_URLS,
  tryUnlockAudio,
  unlockAudio,
} from "./sounds";

let sounds: SoundRecorder;

beforeEach(() => {
  sounds = installSoundRecorder();
});

afterEach(() => sounds.uninstall());

// Lets the pending playback steps settle.
const settle = async () => {
  for (let i = 0; i < 20; i += 1) await Promise.resolve();
};

describe("sound files", () => {
  it("names the two embedded WAV files", () => {
    expect(SOUND_URLS).toEqual({ new_message: NEW_MESSAGE_SOUND_URL, nudge: NUDGE_SOUND_URL });
    expect(NEW_MESSAGE_SOUND_URL).toMatch(/new_msg.*\.wav$/);
    expect(NUDGE_SOUND_URL).toMatch(/hello.*\.wav$/);
  });
});

describe("playSoundEffect", () => {
  it.each([
    { name: "new_message", options: { volume: 2 }, played: [{ sound: "new", volume: 1 }] },
    { name: "nudge", options: { volume: -1 }, played: [{ sound: "nudge", volume: 0 }] },
    { name: "nudge", options: { volume: 0.25 }, played: [{ sound: "nudge", volume: 0.25 }] },
    { name: "new_message", options: undefined, played: [{ sound: "new", volume: 1 }] },
    { name: "ring", options: undefined, played: [] },
    { name: "toString", options: undefined, played: [] },
  ])("$name with $options", async ({ name, options, played }) => {
    await playSoundEffect(name, options);
    const url = { new: NEW_MESSAGE_SOUND_URL, nudge: NUDGE_SOUND_URL };
    expect(sounds.plays).toEqual(
      played.map(({ sound, volume }) => ({ sound: url[sound as keyof typeof url], volume })),
    );
    expect(sounds.trials).toEqual([]);
  });

  it("asks for a play of its own on every call, so that sounds overlap", async () => {
    sounds.setPlayback("hold");
    const pending = [playSoundEffect("nudge"), playSoundEffect("nudge", { volume: 0.5 })];
    pending.push(playSoundEffect("new_message"));
    expect(sounds.attempts).toEqual([
      { sound: NUDGE_SOUND_URL, volume: 1, trial: false },
      { sound: NUDGE_SOUND_URL, volume: 0.5, trial: false },
      { sound: NEW_MESSAGE_SOUND_URL, volume: 1, trial: false },
    ]);
    sounds.settleHeld("allow");
    await Promise.all(pending);
    expect(sounds.plays).toHaveLength(3);
  });

  it("plays nothing for a volume that is not a number, as the host does", async () => {
    for (const volume of [Number.NaN, "loud", null]) {
      await expect(
        playSoundEffect("nudge", { volume } as unknown as PlaySoundOptions),
      ).resolves.toBeUndefined();
    }
    expect(sounds.attempts).toEqual([]);
    // Infinity is a number: the loudest there is.
    await playSoundEffect("nudge", { volume: Number.POSITIVE_INFINITY });
    expect(sounds.attempts).toEqual([{ sound: NUDGE_SOUND_URL, volume: 1, trial: false }]);
  });

  it("swallows a refused play and a volume that is not a number", async () => {
    sounds.setPlayback("refuse");
    await expect(playSoundEffect("new_message")).resolves.toBeUndefined();
    expect(sounds.refusals).toBe(1);
    sounds.uninstall();
    const host = createFakeHost({ windows: ["main"] });
    installHostBackend(host.window("main"));
    try {
      await expect(playSoundEffect("nudge", { volume: Number.NaN })).resolves.toBeUndefined();
      await playSoundEffect("nudge", { volume: 0.5 });
      expect(host.sounds).toEqual([
        { by: "main", src: NUDGE_SOUND_URL, volume: 0.5, trial: false },
      ]);
    } finally {
      installHostBackend(undefined);
    }
  });

  it("plays through the host from a window that may, and quietly not from one that may not", async () => {
    sounds.uninstall();
    setAudioPort(undefined);
    const host = createFakeHost({ windows: ["main", "start-group-chat"] });
    try {
      installHostBackend(host.window("start-group-chat"));
      await expect(playSoundEffect("nudge")).resolves.toBeUndefined();
      installHostBackend(host.window("main"));
      await playSoundEffect("nudge");
      expect(host.sounds).toEqual([{ by: "main", src: NUDGE_SOUND_URL, volume: 1, trial: false }]);
      expect(host.refusals).toEqual([{ by: "start-group-chat", operation: "playSound" }]);
    } finally {
      installHostBackend(undefined);
    }
  });
});

describe("unlockAudio", () => {
  it("tries at once, tries again on a gesture, and removes its handlers at the gesture after success", async () => {
    sounds.setPlayback("refuse");
    unlockAudio();
    expect(sounds.gestureHandlers()).toEqual([
      { type: "pointerdown", capture: true },
      { type: "keydown", capture: true },
    ]);
    await settle();
    expect(sounds.refusals).toBe(1);
    expect(audioState()).toEqual({
      audioUnlockInstalled: true,
      audioUnlocked: false,
      pending: false,
    });

    sounds.setPlayback("allow");
    sounds.gesture("pointerdown");
    // The gesture that starts the successful attempt still finds audio locked.
    expect(sounds.gestureHandlers()).toHaveLength(2);
    await settle();
    expect(sounds.attempts).toEqual([
      { sound: NEW_MESSAGE_SOUND_URL, volume: 0, trial: true },
      { sound: NEW_MESSAGE_SOUND_URL, volume: 0, trial: true },
    ]);
    expect(sounds.trials).toEqual([{ sound: NEW_MESSAGE_SOUND_URL, volume: 0 }]);
    expect(sounds.plays).toEqual([]);
    expect(audioState().audioUnlocked).toBe(true);

    sounds.gesture("keydown");
    expect(sounds.gestureHandlers()).toEqual([]);
    expect(sounds.attempts).toHaveLength(2);
  });

  it("starts nothing new while an attempt is pending", async () => {
    sounds.setPlayback("hold");
    unlockAudio();
    await settle();
    sounds.gesture("pointerdown");
    sounds.gesture("keydown");
    await tryUnlockAudio();
    expect(sounds.attempts).toHaveLength(1);
    expect(audioState().pending).toBe(true);
    sounds.settleHeld("refuse");
    await settle();
    expect(audioState()).toMatchObject({ audioUnlocked: false, pending: false });
    sounds.setPlayback("allow");
    sounds.gesture("keydown");
    await settle();
    expect(sounds.attempts).toHaveLength(2);
    expect(audioState().audioUnlocked).toBe(true);
  });

  it("registers nothing the second time", async () => {
    unlockAudio();
    unlockAudio();
    await settle();
    expect(sounds.registrationsMade).toBe(2);
    expect(sounds.attempts).toHaveLength(1);
  });

  it("does not make playSoundEffect wait for the unlock", async () => {
    sounds.setPlayback("hold");
    unlockAudio();
    await settle();
    sounds.setPlayback("allow");
    await playSoundEffect("nudge");
    expect(sounds.plays).toEqual([{ sound: NUDGE_SOUND_URL, volume: 1 }]);
    expect(audioState().pending).toBe(true);
  });
});

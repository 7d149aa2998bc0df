import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { installSoundRecorder, type SoundRecorder } from "../testing";
import {
  audioState,
  NEW_MESSAGE_SOUND_URL,
  NUDGE_SOUND_URL,
  playSoundEffect,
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
    expect(sounds.elements.map((element) => element.preload)).toEqual(played.map(() => "auto"));
  });

  it("fetches a sound once, as a WAV blob, and plays every call from the start of one element", async () => {
    await Promise.all([playSoundEffect("nudge"), playSoundEffect("nudge")]);
    await playSoundEffect("nudge", { volume: 0.5 });
    await playSoundEffect("new_message");
    expect(sounds.fetches).toEqual([NUDGE_SOUND_URL, NEW_MESSAGE_SOUND_URL]);
    expect(sounds.objectUrlTypes).toEqual(["audio/wav", "audio/wav"]);
    expect(sounds.elements.map((element) => element.sound)).toEqual([
      NUDGE_SOUND_URL,
      NEW_MESSAGE_SOUND_URL,
    ]);
    expect(sounds.elements[0]?.attempts).toEqual([1, 1, 0.5]);
    expect(sounds.elements[0]?.currentTime).toBe(0);
    expect(sounds.elements.every((element) => element.src.startsWith("blob:"))).toBe(true);
  });

  it("swallows a refused play, a failed fetch and a volume that is not a number", async () => {
    sounds.setPlayback("refuse");
    await expect(playSoundEffect("new_message")).resolves.toBeUndefined();
    expect(sounds.refusals).toBe(1);
    sounds.setPlayback("allow");
    sounds.failFetches(true);
    await expect(playSoundEffect("nudge")).resolves.toBeUndefined();
    sounds.failFetches(false);
    await playSoundEffect("nudge");
    expect(sounds.fetches).toEqual([NEW_MESSAGE_SOUND_URL, NUDGE_SOUND_URL, NUDGE_SOUND_URL]);
    expect(sounds.plays).toEqual([{ sound: NUDGE_SOUND_URL, volume: 1 }]);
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
    const trial = sounds.elements[0];
    expect(trial).toMatchObject({ sound: NEW_MESSAGE_SOUND_URL, preload: "auto", paused: true });
    expect(trial?.attempts).toEqual([0, 0]);
    expect(trial?.currentTime).toBe(0);
    expect(audioState().audioUnlocked).toBe(true);

    sounds.gesture("keydown");
    expect(sounds.gestureHandlers()).toEqual([]);
    expect(sounds.elements).toHaveLength(1);
  });

  it("starts nothing new while an attempt is pending", async () => {
    sounds.setPlayback("hold");
    unlockAudio();
    await settle();
    sounds.gesture("pointerdown");
    sounds.gesture("keydown");
    await tryUnlockAudio();
    expect(sounds.elements).toHaveLength(1);
    expect(audioState().pending).toBe(true);
    sounds.settleHeld("refuse");
    await settle();
    expect(audioState()).toMatchObject({ audioUnlocked: false, pending: false });
    sounds.setPlayback("allow");
    sounds.gesture("keydown");
    await settle();
    expect(sounds.elements).toHaveLength(1);
    expect(sounds.elements[0]?.attempts).toHaveLength(2);
    expect(audioState().audioUnlocked).toBe(true);
  });

  it("registers nothing the second time", async () => {
    unlockAudio();
    unlockAudio();
    await settle();
    expect(sounds.registrationsMade).toBe(2);
    expect(sounds.elements).toHaveLength(1);
  });

  it("does not make playSoundEffect wait for the unlock", async () => {
    sounds.setPlayback("refuse");
    unlockAudio();
    await settle();
    sounds.setPlayback("allow");
    await playSoundEffect("nudge");
    expect(sounds.plays).toEqual([{ sound: NUDGE_SOUND_URL, volume: 1 }]);
  });
});

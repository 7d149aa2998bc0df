// Fakes for view tests: the host with its windows and events, its files, and the page's audio.
export {
  type AttentionCall,
  type CommandCall,
  createFakeHost,
  type FakeHost,
  type FakeHostOptions,
  type FakeWindow,
  grantsFor,
  type HostOperation,
  joinSegments,
  type OpenRequest,
  type Refusal,
  type SoundCall,
  trimUrl,
} from "./fakeHost";
export {
  createMemoryFileSystem,
  DEFAULT_APP_DATA_DIR,
  type FileCall,
  type FileOperation,
  type HeldOperation,
  type MemoryFileSystem,
  type MemoryFileSystemOptions,
} from "./memoryFileSystem";
export {
  type GestureRegistration,
  installSoundRecorder,
  type PlaybackMode,
  type RecordedAttempt,
  type RecordedPlay,
  type SoundRecorder,
} from "./soundRecorder";
export * from "./pictures";
export { installLocalStorage } from "./memoryStorage";
export { deferred, type ObjectUrls, pngFile, recordObjectUrls } from "./objectUrls";
export { type EmittedEvent, installRecordingPlatform } from "./recordingPlatform";
export {
  offerFakeSocket,
  realPause,
  type RecordedSocket,
  recordSockets,
  sentTypes,
  until,
} from "./socketRecorder";
export {
  startTestService,
  type TestService,
  type TestServiceOptions,
  type TestSocketSetup,
} from "./standInService";
export {
  animationFrame,
  fileSettings,
  openTestPage,
  SETTINGS_FILE,
  settle,
  type TestPage,
} from "./testPage";
export { ownDirectionTexts, takesOwnDirection, wholeText } from "./textDirection";
export { eventually } from "./eventually";
export { type FakeScrolling, installFakeScrolling } from "./scrolling";
export { TEST_TIME_LIMIT_MS, TEST_WAIT_MS } from "./waits";

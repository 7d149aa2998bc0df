// One call at the next animation frame, or after `fallbackMs` when no frame comes first (a hidden
// window may get none). Returns the cancel.
export function onNextFrame(callback: () => void, fallbackMs: number): () => void {
  const cancel = () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
  const run = () => {
    cancel();
    callback();
  };
  const frame = requestAnimationFrame(run);
  const timer = setTimeout(run, fallbackMs);
  return cancel;
}

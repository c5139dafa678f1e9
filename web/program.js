// The program as the page sees it: what it said when it attached, the
// queues it takes from when it polls, its turns on the page's one thread,
// strings in its memory and its recording of the session; and what the
// tests read (window.equipotPage). The program runs on this thread under
// Asyncify: when it waits, it hands a wake-up function here.

export const program = {
  // What the program told us: where its screen is (0 until it attached),
  // how large a lesson may be, and the file that records the session.
  pixels: 0,
  lessonLimit: 0,
  recording: "",
  // What it takes when it polls.
  pointerEvents: [],
  commands: [],
  // How it goes on when it waits for input.
  pendingWake: null,
  wakeTimer: 0,
};

// What the tests and the curious read: the time of the first frame, of the
// last pointer event and the last press, since when the program has been waiting for input,
// when the last session started and its lesson ended; how many pointer
// events the page has seen.
export const stats = { firstFrameMs: 0, lastPointerMs: 0, lastPressMs: 0, waitingSinceMs: 0, sessionStartMs: 0, lessonDoneMs: 0,
                       pointerEvents: 0 };
window.equipotPage = stats;

const turnChannel = new MessageChannel();
const turnWaiters = [];
turnChannel.port1.onmessage = () => {
  const w = turnWaiters.shift();
  if (w) w();
};
// Runs f in a task of its own, without setTimeout's minimum delay.
export function nextTask(f) {
  turnWaiters.push(f);
  turnChannel.port2.postMessage(0);
}

// The program goes on: with input, or (timedOut) after its wait's timer,
// when it only looks again and waits on. Input makes the page busy even
// when the program is not waiting: it waits again only once it has taken
// everything queued.
export function wake(timedOut) {
  if (timedOut !== true) document.body.dataset.input = "busy";
  if (!program.pendingWake) return;
  const w = program.pendingWake;
  program.pendingWake = null;
  clearTimeout(program.wakeTimer);
  nextTask(w);
}

export function command(c) {
  program.commands.push(c);
  wake();
}

// The session so far as a replay script: the lesson's actions played, then
// what the pointer did. Nothing before the first session.
export function recordedSoFar() {
  try {
    return Module.FS.readFile(program.recording);
  } catch (e) {
    return null;
  }
}

// Strings to and from the program's memory.
export function UTF8ToString(address) {
  const heap = Module.HEAPU8;
  let end = address;
  while (heap[end]) ++end;
  return new TextDecoder().decode(heap.subarray(address, end));
}
export function lengthBytesUTF8(s) {
  return new TextEncoder().encode(s).length;
}
export function stringToUTF8(s, address, size) {
  const bytes = new TextEncoder().encode(s);
  Module.HEAPU8.set(bytes.subarray(0, size - 1), address);
  Module.HEAPU8[address + Math.min(bytes.length, size - 1)] = 0;
}

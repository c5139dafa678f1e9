// Lessons: by link (#lesson=), from the site (?lesson=), from a file (Open
// lesson) and shipped (the Lessons list), each streamed piece by piece into
// the program's script reader, which stops at its first fault or limit;
// then a new session plays it, or shows why not.

import { COMMAND, DATA, LESSON, NAME, PACE } from "./shared.js";
import { command, lengthBytesUTF8, program, stringToUTF8, UTF8ToString } from "./program.js";
import { inflated, pieces, siteFile } from "./files.js";
import { setMessage } from "./bar.js";
import { language, text } from "./texts.js";

const lessons = {
  // Counts the lessons begun: a reading whose generation is past was given up.
  readGeneration: 0,
};

const $ = (id) => document.getElementById(id);

// A new session, with the lesson the program's reader holds or none.
export function newSession(withLesson, pace) {
  if (!withLesson) {
    ++lessons.readGeneration;  // a lesson still being read is given up
    if (Module._equipot_lesson_abandon) Module._equipot_lesson_abandon();
  }
  setMessage("");
  document.body.dataset[DATA.lesson] = withLesson ? LESSON.loading : "";
  command({ kind: COMMAND.newSession, lesson: withLesson, pace });
}

function lessonFailed(line) {
  setMessage(line);
  document.body.dataset[DATA.lesson] = LESSON.error;
}

// Feeds a lesson's pieces to the program's script reader, which stops at
// its first fault or limit; then a new session plays it (or shows why
// not). failure(e) says why the pieces could not be had.
async function readLesson(name, chunks, paceMs, failure) {
  const generation = ++lessons.readGeneration;
  document.body.dataset[DATA.lesson] = LESSON.loading;
  const size = lengthBytesUTF8(name) + 1;
  const namePtr = Module._malloc(size);
  stringToUTF8(name, namePtr, size);
  const buffer = Module._equipot_lesson_begin(namePtr);
  Module._free(namePtr);
  const room = Module._equipot_lesson_chunk();
  try {
    reading: for await (const chunk of chunks) {
      if (generation !== lessons.readGeneration) return;
      for (let at = 0; at < chunk.length; at += room) {
        const piece = chunk.subarray(at, at + room);
        Module.HEAPU8.set(piece, buffer);
        if (!Module._equipot_lesson_feed(piece.length)) break reading;
      }
    }
  } catch (e) {
    if (generation !== lessons.readGeneration) return;
    Module._equipot_lesson_abandon();
    newSession(false, paceMs);
    lessonFailed(failure(e));
    return;
  }
  if (generation === lessons.readGeneration) newSession(true, paceMs);
}

function lessonName(url) {
  const last = url.pathname.split("/").pop();
  try {
    return decodeURIComponent(last) || "lesson.txt";
  } catch (e) {
    return last || "lesson.txt";
  }
}

// The address's &pace=MS, within the program's limit; the default pace
// where it gives none that fits.
export function pace(params) {
  const value = params.get("pace");
  return value !== null && /^\d+$/.test(value) && Number(value) <= PACE.mostMs ? Number(value) : PACE.defaultMs;
}

// ?lesson=URL[&pace=MS]: a lesson from the page's own site.
async function lessonFromSite(link, paceMs) {
  let url;
  try {
    url = new URL(link, location.href);
  } catch (e) {
    url = null;
  }
  if (!url || url.origin !== location.origin || url.protocol === "file:") {
    newSession(false, paceMs);
    lessonFailed(text.otherSite + link);
    return;
  }
  const name = lessonName(url);
  async function* body() {
    const response = await fetch(url.href, { credentials: "same-origin", cache: "no-cache" });
    if (new URL(response.url || url.href).origin !== location.origin) throw new Error(text.otherSite + link);
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    yield* pieces(response.body);
  }
  await readLesson(name, body(), paceMs, (e) => name + text.cannotRead + e.message);
}

// #lesson=DATA[&pace=MS]: the lesson in the link itself. The program reads
// the link; the browser inflates it. False at once where the fragment holds
// no lesson.
export function lessonFromFragment(fragment, paceMs) {
  const size = lengthBytesUTF8(fragment) + 1;
  const textPtr = Module._malloc(size);
  stringToUTF8(fragment, textPtr, size);
  const found = Module._equipot_link_open(textPtr);
  Module._free(textPtr);
  if (found < 0) return false;
  if (found === 0) {
    const why = UTF8ToString(Module._equipot_link_error());
    Module._equipot_link_close();
    newSession(false, paceMs);
    lessonFailed(`${NAME.link}: ${why}`);
    return true;
  }
  const data = Module._equipot_link_data();
  const deflated = Module.HEAPU8.slice(data, data + Module._equipot_link_size());
  const linkPace = Module._equipot_link_pace();
  Module._equipot_link_close();
  if (typeof DecompressionStream !== "function") {
    newSession(false, paceMs);
    lessonFailed(text.noStreams);
    return true;
  }
  readLesson(NAME.link, inflated(deflated), linkPace >= 0 ? linkPace : paceMs,
             (e) => `${NAME.link}: ${text.notDeflate(e.message)}`);
  return true;
}

// The shipped lessons, by the titles their first lines give: the list the
// page holds, so that the bar is whole in the first frame.
function setUpList(params) {
  const list = $("lessons");
  const held = document.getElementById("equipot-lessons");
  let index = [];
  try {
    index = held ? JSON.parse(held.textContent) : [];
  } catch (e) {
    index = [];
  }
  const heading = document.createElement("option");
  heading.textContent = text.lessons;
  heading.value = "";
  list.append(heading);
  for (const lesson of index) {
    const option = document.createElement("option");
    option.textContent = lesson.title[language] || lesson.title.en;
    option.value = lesson.file;
    list.append(option);
  }
  list.hidden = index.length === 0;
  list.addEventListener("change", () => {
    const file = list.value;
    list.value = "";
    if (!file) return;
    readLesson(file, siteFile(`lessons/${file}`), pace(params), (e) => file + text.cannotRead + e.message);
  });
  document.body.dataset.lessons = String(index.length);
}

// Open lesson's file, the shipped lessons' list and New session.
export function setUpLessons(params) {
  const picker = $("lesson-file");
  $("open-lesson").addEventListener("click", () => picker.click());
  picker.addEventListener("change", () => {
    const file = picker.files[0];
    picker.value = "";
    if (!file) return;
    readLesson(file.name, pieces(file.slice(0, program.lessonLimit).stream()), pace(params),
               (e) => file.name + text.cannotRead + e.message);
  });
  $("new-session").addEventListener("click", () => newSession(false, pace(params)));
  setUpList(params);
}

// What the address asks for: a lesson in the fragment, a lesson of the
// site in the query, or a live session, asked for before the program looks.
export function startFromAddress(params) {
  if (lessonFromFragment(location.hash, pace(params))) return;
  const link = params.get("lesson");
  if (link !== null) lessonFromSite(link, pace(params));
  else newSession(false, pace(params));
}

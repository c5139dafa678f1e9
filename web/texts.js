// The page's words, in the browser's language (Russian or English).

const TEXTS = {
  en: {
    fullscreen: "Full screen",
    leaveFullscreen: "Leave full screen",
    noFullscreen: "This browser cannot show the page in full screen; on a phone or tablet, " +
                  "adding the page to the home screen gives the most room.",
    savePicture: "Save picture",
    openLesson: "Open lesson",
    recordLesson: "Record lesson",
    share: "Share",
    lessons: "Lessons",
    newSession: "New session",
    help: "Help",
    forPrint: "for print",
    close: "Close",
    otherSite: "A lesson can only be opened from this site: ",
    cannotRead: ": cannot read the lesson: ",
    notDeflate: (why) => `the lesson in the link is not raw DEFLATE (RFC 1951): ${why}`,
    shareCopied: "The link to the lesson so far, copied:",
    shareShown: "The link to the lesson so far:",
    shareFile: "This page is a file: the link works for anyone who opens their own copy of the page " +
               "with the #lesson= part after its address.",
    shareLong: (kb) => `The link is ${kb} KB long, too long for many chat programs: ` +
                       "for this lesson a file (Record lesson) is the better way.",
    picture: "The lesson's picture ",
    save: "Save",
    noWasm: "This browser cannot run WebAssembly.",
    noStreams: "This browser cannot unpack compressed data (DecompressionStream): " +
               "this page needs a newer one.",
  },
  ru: {
    fullscreen: "Во весь экран",
    leaveFullscreen: "Выйти из полноэкранного режима",
    noFullscreen: "Этот браузер не умеет показывать страницу во весь экран; на телефоне или планшете " +
                  "больше всего места даёт страница, добавленная на главный экран.",
    savePicture: "Сохранить картинку",
    openLesson: "Открыть урок",
    recordLesson: "Записать урок",
    share: "Поделиться",
    lessons: "Уроки",
    newSession: "Начать заново",
    help: "Справка",
    forPrint: "для печати",
    close: "Закрыть",
    otherSite: "Урок можно открыть только с этого сайта: ",
    cannotRead: ": не удалось прочитать урок: ",
    notDeflate: (why) => `урок в ссылке - не raw DEFLATE (RFC 1951): ${why}`,
    shareCopied: "Ссылка на урок до этого места скопирована:",
    shareShown: "Ссылка на урок до этого места:",
    shareFile: "Эта страница открыта из файла: ссылка сработает у того, кто откроет свою копию " +
               "страницы с частью #lesson= после её адреса.",
    shareLong: (kb) => `Ссылка длиной ${kb} КБ слишком длинна для многих программ переписки: ` +
                       "этот урок лучше передать файлом (Записать урок).",
    picture: "Картинка урока ",
    save: "Сохранить",
    noWasm: "Этот браузер не умеет запускать WebAssembly.",
    noStreams: "Этот браузер не умеет распаковывать сжатые данные (DecompressionStream): " +
               "для этой страницы нужен браузер новее.",
  },
};
export const language = (navigator.language || "en").toLowerCase().startsWith("ru") ? "ru" : "en";
export const text = TEXTS[language];

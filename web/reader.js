// The reader page: a text shown as it was written, and a popup with the
// dictionary entries of the word that the pointer rests on or that the
// keyboard's cursor is on.
'use strict';

(() => {
  const REST_MS = 150;        // how long the pointer must rest on a word
  const Y_OFFSET = 20;        // the popup opens this far below the pointer
  const JAPANESE_RUN = 32;    // characters sent to /api/longest from the pointer on
  const SHOWN_ENTRIES = 8;    // entries a popup shows before its "n more" button
  const BLOCK = 16384;        // characters of text per block of the reading view
  const BLOCKS_PER_STEP = 2;  // blocks added to the view between two chances to answer input

  const $ = (id) => document.getElementById(id);
  const popup = $('popup');
  const article = $('text');
  const input = $('input');
  const status = $('status');

  const englishChar = /[A-Za-z0-9'\u2019]/;
  const japaneseChar = /[\u3005-\u3007\u3040-\u30ff\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\uff10-\uff19\uff21-\uff3a\uff41-\uff5a\uff66-\uff9f\u{20000}-\u{2ffff}]/u;
  const japaneseAt = (text, i) => japaneseChar.test(String.fromCodePoint(text.codePointAt(i)));
  const lowSurrogate = (text, i) => /[\udc00-\udfff]/.test(text[i] || '');
  const charLength = (text, i) => (/[\ud800-\udbff]/.test(text[i]) ? 2 : 1);

  let restTimer = 0;
  let shown = null;           // {node, start, end, rect} of the word whose popup is shown
  let anchor = { x: 0, y: 0 }; // where the popup's top left corner would go, in the viewport
  let request = null;         // AbortController of the look-up in flight
  let generation = 0;         // answers of older look-ups are dropped
  let cursor = null;          // {node, start, end} of the keyboard's word
  let fullText = '';          // the text being read, as the view will hold it
  let streaming = 0;          // a newer text stops the blocks of an older one
  let listing = null;         // {word, records, all} of the popup

  // ---- the text ----

  // Where the block that starts at `at` ends: after a line end where there is
  // one in reach, else after a space, else after BLOCK characters (never
  // inside a surrogate pair): an English word never straddles two blocks, a
  // Japanese run may and is read across them.
  function blockEnd(text, at) {
    if (text.length - at <= BLOCK) return text.length;
    const line = text.lastIndexOf('\n', at + BLOCK - 1);
    if (line >= at + BLOCK / 4) return line + 1;
    const further = text.indexOf('\n', at + BLOCK);
    if (further >= 0 && further < at + 4 * BLOCK) return further + 1;
    const space = text.lastIndexOf(' ', at + BLOCK - 1);
    if (space >= at + BLOCK / 4) return space + 1;
    return lowSurrogate(text, at + BLOCK) ? at + BLOCK + 1 : at + BLOCK;
  }

  // The text goes into the view a few blocks at a time, each block its own
  // paragraph of layout, so that a long text shows its start at once and the
  // page answers the pointer and the keyboard while the rest is laid out.
  function showText(text) {
    fullText = text.replace(/\r\n?/g, '\n');
    const mine = ++streaming;
    article.replaceChildren();
    article.lang = japaneseChar.test(fullText) ? 'ja' : 'en';
    article.hidden = false;
    $('entry').hidden = true;
    $('edit').hidden = false;
    hidePopup();
    setCursor(null);
    let at = 0;
    const step = () => {
      if (mine !== streaming) return;
      for (let k = 0; k < BLOCKS_PER_STEP && at < fullText.length; k++) {
        const end = blockEnd(fullText, at);
        article.append(element('div', 'yr-block', fullText.slice(at, end)));
        at = end;
      }
      if (at < fullText.length) {
        article.setAttribute('aria-busy', 'true');
        later(step);
      } else {
        article.removeAttribute('aria-busy');
      }
    };
    step();
  }

  // When the page is idle (input handled, the frame drawn), or within 50 ms.
  function later(f) {
    if (window.requestIdleCallback) requestIdleCallback(f, { timeout: 50 });
    else setTimeout(f, 0);
  }

  function editText() {
    streaming++;
    input.value = fullText;
    article.replaceChildren();
    article.removeAttribute('aria-busy');
    article.hidden = true;
    $('entry').hidden = false;
    $('edit').hidden = true;
    hidePopup();
    setCursor(null);
    input.focus();
  }

  // UTF-8 when the bytes are valid UTF-8 (a BOM is dropped), else Shift-JIS.
  function decode(bytes) {
    const b = new Uint8Array(bytes);
    if (b[0] === 0xff && b[1] === 0xfe) return new TextDecoder('utf-16le').decode(b);
    if (b[0] === 0xfe && b[1] === 0xff) return new TextDecoder('utf-16be').decode(b);
    try {
      return new TextDecoder('utf-8', { fatal: true }).decode(b);
    } catch (e) {
      return new TextDecoder('shift_jis').decode(b);
    }
  }

  async function openFile(file) {
    try {
      showText(decode(await file.arrayBuffer()));
    } catch (e) {
      say(`${file.name} cannot be read: ${e.message}`);
    }
  }

  // ---- places in the text ----

  // Whether a node is the text of a block of the view; the text of a block
  // (or null), and of the blocks after and before a block's text.
  const isText = (node) => node && node.nodeType === Node.TEXT_NODE && node.parentNode?.parentNode === article;
  const blockText = (block) => block?.firstChild || null;
  const nextText = (node) => blockText(node.parentNode.nextElementSibling);
  const previousText = (node) => blockText(node.parentNode.previousElementSibling);

  function caretAt(x, y) {
    if (document.caretPositionFromPoint) {
      const p = document.caretPositionFromPoint(x, y);
      return p && { node: p.offsetNode, offset: p.offset };
    }
    if (document.caretRangeFromPoint) {
      const r = document.caretRangeFromPoint(x, y);
      return r && { node: r.startContainer, offset: r.startOffset };
    }
    return null;
  }

  // Characters start to end of a block's text, read on into the next
  // blocks where end lies past its end (a line longer than a block).
  function charRange(node, start, end) {
    const r = document.createRange();
    r.setStart(node, start);
    while (end > node.length && isText(node) && nextText(node)) {
      end -= node.length;
      node = nextText(node);
    }
    r.setEnd(node, Math.min(end, node.length));
    return r;
  }

  function covers(range, x, y) {
    for (const rect of range.getClientRects())
      if (x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom) return true;
    return false;
  }

  // The {node, index} of the character drawn at (x, y), or null: the caret
  // position is the boundary nearest to the point, so the character is the
  // one after or before it, and only when its box holds the point (not in a
  // margin).
  function charAt(x, y) {
    const caret = caretAt(x, y);
    if (!caret || !isText(caret.node)) return null;
    const node = caret.node;
    const text = node.data;
    for (const i of [caret.offset, caret.offset - 1]) {
      if (i < 0 || i >= text.length) continue;
      const start = lowSurrogate(text, i) ? i - 1 : i;
      if (covers(charRange(node, start, start + charLength(text, start)), x, y)) return { node, index: start };
    }
    return null;
  }

  // The word at character i of a block: an English word with the word after
  // it, or a Japanese run from i on (both read on into the next block); null
  // where there is none.
  function wordAt(node, i) {
    const text = node.data;
    if (englishChar.test(text[i])) {
      let start = i;
      let end = i;
      while (start > 0 && englishChar.test(text[start - 1])) start--;
      while (end < text.length && englishChar.test(text[end])) end++;
      while (start < end && /['\u2019]/.test(text[start])) start++;   // an opening quote
      if (start >= end) return null;
      if (text[end] === '.') end++;
      // The word after it: past spaces, or past the line end right after it.
      const rest = text.slice(end, end + 200) + (end + 200 > text.length && nextText(node) ? nextText(node).data.slice(0, 200) : '');
      let j = 0;
      while (j < rest.length && /[ \t]/.test(rest[j])) j++;
      if (j === 0 && rest[0] === '\n') j = 1;
      const following = /^[A-Za-z]*/.exec(rest.slice(j))[0];
      return {
        japanese: false,
        node,
        start,
        end,
        word: text.slice(start, end).replace(/\u2019/g, "'"),
        following,
      };
    }
    if (!japaneseAt(text, i)) return null;
    let run = text.slice(i).split('\n')[0];
    if (run.length === text.length - i && nextText(node)) run += nextText(node).data.split('\n')[0];
    return {
      japanese: true,
      node,
      start: i,
      end: i + charLength(text, i),
      text: Array.from(run).slice(0, JAPANESE_RUN).join(''),
    };
  }

  // Where a word may begin: a Japanese character, or an English word's first
  // character (past an opening quote).
  function wordStart(text, i) {
    if (lowSurrogate(text, i)) return false;
    if (japaneseAt(text, i)) return true;
    return /[A-Za-z0-9]/.test(text[i]) && (i === 0 || !englishChar.test(text[i - 1]) ||
                                            (/['\u2019]/.test(text[i - 1]) && !/[A-Za-z0-9]/.test(text[i - 2] || '')));
  }

  // The first word that begins at or after {node, index}, in this block or a later one.
  function wordFrom(node, index) {
    while (index > node.length && nextText(node)) {
      index -= node.length;
      node = nextText(node);
    }
    for (let n = node, i = index; n; n = nextText(n), i = 0)
      for (; i < n.data.length; i++) if (wordStart(n.data, i)) return wordAt(n, i);
    return null;
  }

  // The last word that begins before {node, index}, in this block or an earlier one.
  function wordBefore(node, index) {
    for (let n = node, i = index - 1; n; n = previousText(n), i = n ? n.data.length - 1 : 0)
      for (; i >= 0; i--) if (wordStart(n.data, i)) return wordAt(n, i);
    return null;
  }

  function highlight(name, node, start, end) {
    if (!window.CSS || !CSS.highlights) return;
    if (!node || end <= start) CSS.highlights.delete(name);
    else CSS.highlights.set(name, new Highlight(charRange(node, start, end)));
  }

  function rectOf(node, start, end) {
    const rects = charRange(node, start, end).getClientRects();
    return rects.length ? rects[0] : charRange(node, start, end).getBoundingClientRect();
  }

  // ---- look-ups ----

  function chosenDicts() {
    const boxes = Array.from(document.querySelectorAll('#dicts input'));
    if (boxes.every((b) => b.checked)) return [];
    return boxes.filter((b) => b.checked).map((b) => b.value);
  }

  async function ask(path, params) {
    const query = new URLSearchParams(params);
    for (const d of chosenDicts()) query.append('dict', d);
    if (request) request.abort();
    request = new AbortController();
    const answer = await fetch(`/api/${path}?${query}`, { signal: request.signal });
    const body = await answer.json();
    if (!answer.ok) throw new Error(body.error || `HTTP ${answer.status}`);
    return body;
  }

  function lookupParams(word, following) {
    return {
      word,
      following,
      phrases: $('phrases').checked ? '1' : '0',
      prefix: $('prefix').checked ? '1' : '0',
    };
  }

  // The popup of a word of the text, its top left corner at `at`.
  async function lookUp(hit, at) {
    const mine = ++generation;
    try {
      if (hit.japanese) {
        const body = await ask('longest', { text: hit.text });
        if (mine !== generation) return;
        if (!body.match) return hidePopup();
        showWord(hit.node, hit.start, hit.start + body.match.length, at);
        showRecords(body.match, body.records);
      } else {
        const body = await ask('lookup', lookupParams(hit.word, hit.following));
        if (mine !== generation) return;
        if (!body.records.length) return hidePopup();
        showWord(hit.node, hit.start, hit.end, at);
        showRecords(hit.word.replace(/\.$/, ''), body.records);
      }
    } catch (e) {
      if (e.name === 'AbortError' || mine !== generation) return;
      showWord(hit.node, hit.start, hit.end, at);
      showError(e.message);
    }
  }

  function showWord(node, start, end, at) {
    anchor = at;
    shown = { node, start, end, rect: rectOf(node, start, end) };
    highlight('yrdic-word', node, start, end);
  }

  // A headword of the popup, exactly: the server's exact look-up of it (the
  // entries under this very headword, a phrase's with its spaces, then those
  // its base forms and redirects reach, never a shorter headword: 日本 for
  // 日本語, take for take off); a Japanese headword that is not found so
  // (followed by its reading: 日本 【にほん】) as the start of a text.
  async function lookUpHeadword(headword) {
    const mine = ++generation;
    try {
      let body = await ask('lookup', { word: headword, exact: '1' });
      if (mine !== generation) return;
      if (!body.records.length && japaneseChar.test(headword)) {
        body = await ask('longest', { text: headword });
        if (mine !== generation) return;
        body.records = body.records.filter((r) => sameWord(r.headword, headword));
      }
      showRecords(headword, body.records);
    } catch (e) {
      if (e.name !== 'AbortError' && mine === generation) showError(e.message);
    }
  }

  // ---- the order of the entries ----

  const plain = (w) => w.toLowerCase().replace(/\u2019/g, "'").replace(/\.$/, '');
  const sameWord = (a, b) => plain(a) === plain(b);
  const REACH_RANK = { word: 0, case: 0, trim: 0, base: 1, redirect: 2, phrase: 3, prefix: 4 };
  const cutShort = (r) => r.cut.some((c) => c === 'headword' || c === 'definition');

  // The best first, by how the server says each was reached: the word's own
  // entries, then those of its base forms, then redirects, then the rest;
  // among equals, the dictionaries' order and then the server's.
  function ranked(records) {
    const dictOrder = new Map();
    for (const r of records) if (!dictOrder.has(r.dict)) dictOrder.set(r.dict, dictOrder.size);
    return records
      .map((r, i) => ({ r, i, rank: REACH_RANK[r.reached] ?? 3 }))
      .sort((a, b) => a.rank - b.rank || dictOrder.get(a.r.dict) - dictOrder.get(b.r.dict) || a.i - b.i)
      .map((x) => x.r);
  }

  // ---- the popup ----

  function element(tag, className, text) {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function showRecords(word, records) {
    listing = { word, records: ranked(records), all: false };
    render(popup.contains(document.activeElement) ? 0 : -1);
  }

  // The entries of the listing, the best SHOWN_ENTRIES of them unless all are
  // asked for, under the names of their dictionaries (the dictionary of the
  // best entry first). Every text from the server goes in as text, never as
  // markup. focusAt: the entry whose headword gets the focus, -1 for none.
  function render(focusAt) {
    const { word, records, all } = listing;
    const visible = all ? records : records.slice(0, SHOWN_ENTRIES);
    const groups = new Map();
    for (const r of visible) {
      if (!groups.has(r.dict)) groups.set(r.dict, []);
      groups.get(r.dict).push(r);
    }
    popup.replaceChildren();
    if (!records.length) popup.append(element('div', 'yr-none', `${word}: not found`));
    const heads = new Map();
    for (const [dict, list] of groups) {
      popup.append(element('div', 'yr-dict', dict));
      let candidate = word;
      for (const r of list) {
        if (r.candidate && r.candidate !== candidate) {
          candidate = r.candidate;
          if (!sameWord(candidate, word) && !['phrase', 'prefix'].includes(r.reached)) {
            const line = element('div', 'yr-cand', `${word} → `);
            line.append(element('b', '', candidate));
            if (r.rule) line.title = r.rule;
            popup.append(line);
          }
        }
        const entry = element('div', `yr-entry yr-${r.kind}`);
        const head = element('button', 'yr-hw', r.headword);
        head.type = 'button';
        head.addEventListener('click', () => lookUpHeadword(r.headword));
        heads.set(r, head);
        entry.append(head);
        if (r.definition) entry.append(' ', element('span', 'yr-def', r.definition));
        if (cutShort(r)) {
          const cut = element('span', 'yr-cut', '…');
          cut.title = 'cut short';
          entry.append(' ', cut);
        }
        popup.append(entry);
      }
    }
    if (visible.length < records.length) {
      const more = element('button', 'yr-more', `${records.length - visible.length} more`);
      more.type = 'button';
      more.addEventListener('click', () => {
        listing.all = true;
        render(popup.contains(document.activeElement) ? SHOWN_ENTRIES : -1);
      });
      popup.append(more);
    }
    place();
    if (focusAt >= 0 && visible.length) heads.get(visible[Math.min(focusAt, visible.length - 1)]).focus();
  }

  function showError(message) {
    listing = null;
    popup.replaceChildren(element('div', 'yr-error', message));
    place();
  }

  function hidePopup() {
    generation++;
    if (request) request.abort();
    request = null;
    if (popup.contains(document.activeElement)) article.focus({ preventScroll: true });
    popup.hidden = true;
    shown = null;
    listing = null;
    highlight('yrdic-word', null);
  }

  // The part of the page that can be seen, in the coordinates of fixed
  // boxes: on a zoomed phone screen, less than the layout's viewport.
  function viewport() {
    const doc = document.documentElement;
    const v = window.visualViewport;
    if (!v) return { left: 0, top: 0, width: doc.clientWidth, height: doc.clientHeight };
    return {
      left: v.offsetLeft,
      top: v.offsetTop,
      width: Math.min(v.width, doc.clientWidth),
      height: Math.min(v.height, doc.clientHeight),
    };
  }

  // The popup's place: its top left corner at the anchor; as wide as its text
  // needs up to a width that starts at half the viewport (450 pixels at
  // least) and grows by 100 pixels while the popup would run past the
  // bottom; then moved left at the right edge and up at the bottom edge,
  // never outside what can be seen, and scrolled inside itself when it is
  // taller than that.
  function place() {
    const view = viewport();
    const start = Math.max(450, Math.floor(view.width / 2));
    const most = Math.max(0, view.width - 20);
    let { x, y } = anchor;

    popup.style.left = `${view.left}px`;
    popup.style.top = `${view.top}px`;
    popup.style.maxHeight = '';
    popup.hidden = false;
    const measure = (w) => {
      popup.style.maxWidth = `${w}px`;
      return popup.getBoundingClientRect();
    };
    let box;
    for (let k = 0; k < 10; k++) {
      const tried = start + 100 * k;
      if (tried >= most) {
        box = measure(most);
        break;
      }
      box = measure(tried);
      if (y + box.height + 10 < view.top + view.height) break;
    }
    if (box.height > view.height) {
      popup.style.maxHeight = `${view.height}px`;
      box = popup.getBoundingClientRect();
    }
    x = Math.max(view.left, Math.min(x, view.left + view.width - box.width));
    y = Math.max(view.top, Math.min(y, view.top + view.height - box.height));
    popup.style.left = `${Math.floor(x)}px`;
    popup.style.top = `${Math.floor(y)}px`;
  }

  // The popup keeps to its word while the page scrolls or the viewport
  // changes (a phone's bars, its zoom, a turned screen); it goes when the
  // word has left the view (a look-up in flight for another word still
  // shows its popup).
  function follow() {
    if (popup.hidden || !shown) return;
    const now = rectOf(shown.node, shown.start, shown.end);
    const view = viewport();
    if (now.bottom < view.top || now.top > view.top + view.height) {
      popup.hidden = true;
      shown = null;
      highlight('yrdic-word', null);
      return;
    }
    anchor = { x: anchor.x + now.left - shown.rect.left, y: anchor.y + now.top - shown.rect.top };
    shown.rect = now;
    place();
  }

  // ---- the pointer ----

  function rest(x, y) {
    const at = charAt(x, y);
    const hit = at && wordAt(at.node, at.index);
    if (!hit) return hidePopup();
    // The same word again: an English word anywhere in it, a Japanese run only from its start.
    const same = shown && shown.node === at.node &&
                 (hit.japanese ? at.index === shown.start : at.index >= shown.start && at.index < shown.end);
    if (!popup.hidden && same) return;
    lookUp(hit, { x, y: y + Y_OFFSET });
  }

  // The browser also reports a pointer that stayed where it was when what is
  // under it changes (a popup drawn anew, the page scrolled): only a moved
  // pointer counts, and a popup opened from the keyboard stays until the
  // pointer moves from where it was first seen.
  let pointerAt = null;
  let fromKeyboard = false;
  function onPointerMove(e) {
    if (e.pointerType === 'touch') return;
    const { clientX, clientY } = e;
    const first = !pointerAt;
    if (!first && pointerAt.x === clientX && pointerAt.y === clientY) return;
    pointerAt = { x: clientX, y: clientY };
    if (first && fromKeyboard) return;
    fromKeyboard = false;
    clearTimeout(restTimer);
    if (popup.contains(e.target)) return;
    if (article.hidden) return;
    restTimer = setTimeout(() => rest(clientX, clientY), REST_MS);
  }

  // A tap does what a rest does.
  let touchStart = null;
  function onPointerDown(e) {
    touchStart = e.pointerType === 'mouse' ? null : { x: e.clientX, y: e.clientY };
  }
  function onPointerUp(e) {
    if (!touchStart || popup.contains(e.target) || article.hidden) return;
    if (Math.abs(e.clientX - touchStart.x) > 10 || Math.abs(e.clientY - touchStart.y) > 10) return;
    clearTimeout(restTimer);
    rest(e.clientX, e.clientY);
  }

  // ---- the keyboard ----

  function setCursor(word) {
    cursor = word && { node: word.node, start: word.start, end: word.end };
    highlight('yrdic-cursor', cursor?.node, cursor?.start, cursor?.end);
  }

  // Scrolls the page so that the cursor's word can be seen.
  function reveal() {
    const r = rectOf(cursor.node, cursor.start, cursor.end);
    const view = viewport();
    const margin = r.height;
    if (r.top < view.top + margin) window.scrollBy(0, r.top - view.top - margin);
    else if (r.bottom > view.top + view.height - margin) window.scrollBy(0, r.bottom - view.top - view.height + margin);
  }

  // The word where the keyboard starts: the first one that can be seen.
  function firstSeenWord() {
    const box = article.getBoundingClientRect();
    const caret = caretAt(box.left + 1, Math.max(box.top, 0) + 1);
    if (caret && isText(caret.node)) return wordFrom(caret.node, caret.offset);
    return wordFrom(blockText(article.firstElementChild), 0);
  }

  // The next or previous word: past the whole Japanese headword that the
  // popup shows for the cursor, else past one character.
  function nextWord(step) {
    if (!cursor) return firstSeenWord();
    if (step < 0) return wordBefore(cursor.node, cursor.start);
    const matched = !popup.hidden && shown && shown.node === cursor.node && shown.start === cursor.start;
    return wordFrom(cursor.node, matched ? shown.end : cursor.end);
  }

  // The word on the line below (step 1) or above (-1) the cursor, nearest to
  // its left edge; blank lines are passed over, and the page scrolls to show
  // the line.
  function wordOnLine(step) {
    if (!cursor) return firstSeenWord();
    const from = rectOf(cursor.node, cursor.start, cursor.end);
    const pitch = parseFloat(getComputedStyle(article).lineHeight) || 1.5 * from.height;
    const x = from.left + 1;
    let y = (from.top + from.bottom) / 2;
    for (let k = 0; k < 50; k++) {
      y += step * pitch;
      const view = viewport();
      const over = step > 0 ? y + pitch - (view.top + view.height) : view.top - (y - pitch);
      if (over > 0) {
        const before = window.scrollY;
        window.scrollBy(0, step * over);
        y -= window.scrollY - before;
        if (y < view.top || y > view.top + view.height) return null;   // the text's end
      }
      const caret = caretAt(x, y);
      if (!caret || !isText(caret.node)) continue;
      const onLine = [wordBefore(caret.node, caret.offset + 1), wordFrom(caret.node, caret.offset + 1)]
        .filter((w) => w)
        .map((w) => ({ w, r: rectOf(w.node, w.start, w.end) }))
        .filter(({ r }) => Math.abs((r.top + r.bottom) / 2 - y) < pitch / 2)
        .sort((a, b) => Math.abs(a.r.left - x) - Math.abs(b.r.left - x));
      if (onLine.length) return onLine[0].w;
    }
    return null;
  }

  function openAtCursor() {
    clearTimeout(restTimer);
    fromKeyboard = true;
    const r = rectOf(cursor.node, cursor.start, cursor.end);
    lookUp(wordAt(cursor.node, cursor.start), { x: r.left, y: r.bottom + 4 });
  }

  function onTextKey(e) {
    if (e.altKey || e.ctrlKey || e.metaKey || article.hidden) return;
    const moves = { ArrowRight: () => nextWord(1), ArrowLeft: () => nextWord(-1),
                    ArrowDown: () => wordOnLine(1), ArrowUp: () => wordOnLine(-1) };
    if (moves[e.key]) {
      e.preventDefault();
      const word = moves[e.key]();
      if (!word) return;
      const open = !popup.hidden;
      setCursor(word);
      reveal();
      if (open) openAtCursor();
    } else if (e.key === 'Enter') {
      e.preventDefault();
      if (!cursor) setCursor(firstSeenWord());
      if (cursor) openAtCursor();
    }
  }

  // Arrows go from entry to entry of the popup.
  function onPopupKey(e) {
    const step = { ArrowDown: 1, ArrowRight: 1, ArrowUp: -1, ArrowLeft: -1 }[e.key];
    if (!step) return;
    e.preventDefault();
    const buttons = Array.from(popup.querySelectorAll('button'));
    const i = buttons.indexOf(document.activeElement);
    const next = buttons[i < 0 ? 0 : Math.max(0, Math.min(buttons.length - 1, i + step))];
    if (next) next.focus();
  }

  // ---- the page ----

  function say(message) {
    status.textContent = message;
  }

  async function loadDicts() {
    try {
      const answer = await fetch('/api/dicts');
      const body = await answer.json();
      const box = $('dicts');
      for (const d of body.dicts) {
        const label = element('label');
        label.title = d.description || d.name;
        const check = element('input');
        check.type = 'checkbox';
        check.checked = true;
        check.value = d.name;
        label.append(check, ` ${d.name}`);
        box.append(label);
      }
    } catch (e) {
      say(`The dictionaries cannot be listed: ${e.message}`);
    }
  }

  $('read').addEventListener('click', () => showText(input.value));
  $('edit').addEventListener('click', editText);
  $('file').addEventListener('change', (e) => {
    if (e.target.files[0]) openFile(e.target.files[0]);
    e.target.value = '';
  });
  document.addEventListener('paste', (e) => {
    if (article.hidden) return;
    const text = e.clipboardData.getData('text/plain');
    if (text) {
      e.preventDefault();
      showText(text);
    }
  });
  document.addEventListener('pointermove', onPointerMove);
  document.addEventListener('pointerdown', onPointerDown);
  document.addEventListener('pointerup', onPointerUp);
  // A finger leaves the page each time it is lifted; only a mouse moving away hides the popup.
  document.documentElement.addEventListener('pointerleave', (e) => {
    if (e.pointerType !== 'mouse') return;
    clearTimeout(restTimer);
    hidePopup();
  });
  article.addEventListener('keydown', onTextKey);
  popup.addEventListener('keydown', onPopupKey);
  document.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') {
      clearTimeout(restTimer);
      hidePopup();
    }
  });
  window.addEventListener('scroll', follow, { passive: true });
  window.addEventListener('resize', follow);
  if (window.visualViewport) {
    visualViewport.addEventListener('resize', follow);
    visualViewport.addEventListener('scroll', follow);
  }
  loadDicts();
})();

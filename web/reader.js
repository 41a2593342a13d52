// The reader page: a text shown as it was written, and a popup with the
// dictionary entries of the word that the pointer rests on.
'use strict';

(() => {
  const REST_MS = 150;        // how long the pointer must rest on a word
  const Y_OFFSET = 20;        // the popup opens this far below the pointer
  const JAPANESE_RUN = 32;    // characters sent to /api/longest from the pointer on

  const $ = (id) => document.getElementById(id);
  const popup = $('popup');
  const article = $('text');
  const input = $('input');
  const status = $('status');

  const englishChar = /[A-Za-z0-9'\u2019]/;
  const japaneseChar = /[\u3005-\u3007\u3040-\u30ff\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\uff10-\uff19\uff21-\uff3a\uff41-\uff5a\uff66-\uff9f\u{20000}-\u{2ffff}]/u;
  const japaneseAt = (text, i) => japaneseChar.test(String.fromCodePoint(text.codePointAt(i)));

  let restTimer = 0;
  let shown = null;           // {start, end} of the word whose popup is shown
  let anchor = { x: 0, y: 0 };
  let request = null;         // AbortController of the look-up in flight
  let generation = 0;         // answers of older look-ups are dropped

  // ---- the text ----

  function showText(text) {
    article.textContent = text.replace(/\r\n?/g, '\n');
    article.lang = japaneseChar.test(text) ? 'ja' : 'en';
    article.hidden = false;
    $('entry').hidden = true;
    $('edit').hidden = false;
    hidePopup();
  }

  function editText() {
    input.value = article.textContent;
    article.hidden = true;
    $('entry').hidden = false;
    $('edit').hidden = true;
    hidePopup();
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

  // ---- the word under the pointer ----

  function textNode() {
    const node = article.firstChild;
    return node && node.nodeType === Node.TEXT_NODE ? node : null;
  }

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

  function charRange(node, start, end) {
    const r = document.createRange();
    r.setStart(node, start);
    r.setEnd(node, end);
    return r;
  }

  function covers(range, x, y) {
    for (const rect of range.getClientRects())
      if (x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom) return true;
    return false;
  }

  // The index of the character drawn at (x, y), or -1: the caret position is
  // the boundary nearest to the point, so the character is the one after or
  // before it, and only when its box holds the point (not in a margin).
  function charIndexAt(x, y) {
    const node = textNode();
    const caret = caretAt(x, y);
    if (!node || !caret || caret.node !== node) return -1;
    const text = node.data;
    for (const i of [caret.offset, caret.offset - 1]) {
      if (i < 0 || i >= text.length) continue;
      let start = i;
      if (start > 0 && /[\udc00-\udfff]/.test(text[start])) start--;
      const end = start + (/[\ud800-\udbff]/.test(text[start]) ? 2 : 1);
      if (covers(charRange(node, start, end), x, y)) return start;
    }
    return -1;
  }

  // The word at character i: an English word with the word after it, or a
  // Japanese run from i on; null where there is none.
  function wordAt(i) {
    const text = textNode().data;
    if (englishChar.test(text[i])) {
      let start = i;
      let end = i;
      while (start > 0 && englishChar.test(text[start - 1])) start--;
      while (end < text.length && englishChar.test(text[end])) end++;
      while (start < end && /['\u2019]/.test(text[start])) start++;   // an opening quote
      if (start >= end) return null;
      if (text[end] === '.') end++;
      let next = end;
      while (next < text.length && /[ \t]/.test(text[next])) next++;
      if (next < text.length && text[next] === '\n' && next === end) next++;
      let after = next;
      while (after < text.length && /[A-Za-z]/.test(text[after])) after++;
      return {
        japanese: false,
        start,
        end,
        word: text.slice(start, end).replace(/\u2019/g, "'"),
        following: text.slice(next, after),
      };
    }
    if (!japaneseAt(text, i)) return null;
    const rest = text.slice(i).split('\n')[0];
    return { japanese: true, start: i, end: i, text: Array.from(rest).slice(0, JAPANESE_RUN).join('') };
  }

  function highlight(start, end) {
    if (!window.CSS || !CSS.highlights) return;
    if (end <= start) {
      CSS.highlights.delete('yrdic-word');
      return;
    }
    CSS.highlights.set('yrdic-word', new Highlight(charRange(textNode(), start, end)));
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

  async function lookUp(hit, x, y) {
    const mine = ++generation;
    anchor = { x, y };
    try {
      if (hit.japanese) {
        const body = await ask('longest', { text: hit.text });
        if (mine !== generation) return;
        if (!body.match) return hidePopup();
        shown = { start: hit.start, end: hit.start + body.match.length };
        highlight(shown.start, shown.end);
        showRecords(body.match, body.records);
      } else {
        const body = await ask('lookup', lookupParams(hit.word, hit.following));
        if (mine !== generation) return;
        shown = { start: hit.start, end: hit.end };
        if (!body.records.length) return hidePopup();
        highlight(hit.start, hit.end);
        showRecords(hit.word.replace(/\.$/, ''), body.records);
      }
    } catch (e) {
      if (e.name === 'AbortError' || mine !== generation) return;
      showError(e.message);
    }
  }

  // A headword of the popup: its first word with the rest as the following
  // text (take off), or a Japanese headword as it stands.
  async function lookUpHeadword(headword) {
    const mine = ++generation;
    const [word, ...rest] = japaneseChar.test(headword) ? [headword] : headword.split(/\s+/);
    try {
      const body = await ask('lookup', lookupParams(word, rest.join(' ')));
      if (mine !== generation) return;
      showRecords(headword, body.records);
    } catch (e) {
      if (e.name !== 'AbortError' && mine === generation) showError(e.message);
    }
  }

  // ---- the popup ----

  function element(tag, className, text) {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  // Every text from the server goes in as text, never as markup.
  function showRecords(word, records) {
    popup.replaceChildren();
    if (!records.length) {
      popup.append(element('div', 'yr-none', `${word}: not found`));
    }
    let dict = null;
    let candidate = word;
    for (const r of records) {
      if (r.dict !== dict) {
        dict = r.dict;
        popup.append(element('div', 'yr-dict', dict));
      }
      if (r.candidate && r.candidate !== candidate) {
        candidate = r.candidate;
        if (candidate.toLowerCase() !== word.toLowerCase()) {
          const line = element('div', 'yr-cand', `${word} → `);
          line.append(element('b', '', candidate));
          popup.append(line);
        }
      }
      const entry = element('div', `yr-entry yr-${r.kind}`);
      const head = element('button', 'yr-hw', r.headword);
      head.type = 'button';
      head.addEventListener('click', () => lookUpHeadword(r.headword));
      entry.append(head);
      if (r.definition) entry.append(' ', element('span', 'yr-def', r.definition));
      popup.append(entry);
    }
    place();
  }

  function showError(message) {
    popup.replaceChildren(element('div', 'yr-error', message));
    place();
  }

  function hidePopup() {
    generation++;
    if (request) request.abort();
    request = null;
    popup.hidden = true;
    shown = null;
    highlight(0, 0);
  }

  // The popup's place: below the pointer by Y_OFFSET; its text as wide as
  // it needs up to a width that starts at half the viewport (450 pixels at
  // least) and grows by 100 pixels while the popup would run past the
  // bottom; then moved left at the right edge and up at the bottom edge,
  // and never outside the viewport.
  function place() {
    const view = document.documentElement;
    const width = view.clientWidth;
    const height = view.clientHeight;
    const start = Math.max(450, Math.floor(width / 2));
    const most = Math.max(0, width - 20);
    let y = anchor.y + Y_OFFSET;
    let x = anchor.x;

    popup.style.left = '0px';
    popup.style.top = '0px';
    popup.style.maxHeight = '';
    popup.hidden = false;
    const frame = popup.offsetWidth - popup.clientWidth + 10;   // border and padding
    const measure = (w) => {
      popup.style.maxWidth = `${w}px`;
      return popup.getBoundingClientRect();
    };
    let box;
    for (let k = 0; k < 10; k++) {
      const tried = start + 100 * k;
      box = measure(tried);
      if (box.width - frame > most) {
        box = measure(most);
        break;
      }
      if (y + box.height + 10 < height) break;
      if (tried + 50 > most) break;
    }
    if (box.height > height) {
      popup.style.maxHeight = `${Math.max(0, height - (box.height - popup.clientHeight))}px`;
      box = popup.getBoundingClientRect();
    }
    if (x + box.width > width) x = Math.max(0, width - box.width);
    if (y + box.height > height) y = Math.max(0, height - box.height);
    popup.style.left = `${Math.floor(x)}px`;
    popup.style.top = `${Math.floor(y)}px`;
  }

  // ---- the pointer ----

  function rest(x, y) {
    const i = charIndexAt(x, y);
    const hit = i < 0 ? null : wordAt(i);
    if (!hit) return hidePopup();
    // The same word again: an English word anywhere in it, a Japanese run only from its start.
    const same = hit.japanese ? i === shown?.start : i >= shown?.start && i < shown?.end;
    if (shown && !popup.hidden && same) return;
    lookUp(hit, x, y);
  }

  function onPointerMove(e) {
    if (e.pointerType === 'touch') return;
    clearTimeout(restTimer);
    if (popup.contains(e.target)) return;
    if (article.hidden) return;
    const { clientX, clientY } = e;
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
  document.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') {
      clearTimeout(restTimer);
      hidePopup();
    }
  });
  window.addEventListener('scroll', hidePopup, { passive: true });
  window.addEventListener('resize', hidePopup);
  loadDicts();
})();

"""The reader page in a real browser (Debian's chromium, headless, through
chromium-driver and python3-selenium) against yrdic serve --http on the
sample dictionaries: the popup of a word under the pointer, its order and
cap, its place in the viewport on a phone's and a desktop's window, a click
on a headword, Japanese text, the keyboard, dark mode, a 1 MB text, and
definitions that hold markup.

usage: /usr/bin/python3 reader_test.py YRDIC SAMPLES_DIR SCREENSHOT.png
Exits 77 (skipped) when chromium, chromium-driver or selenium is missing."""

import os
import sys
import time
import unittest

CHROMIUM, DRIVER = "/usr/bin/chromium", "/usr/bin/chromedriver"
missing = [p for p in (CHROMIUM, DRIVER) if not os.path.exists(p)]
try:
    from selenium import webdriver
    from selenium.common.exceptions import NoAlertPresentException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.actions import interaction
    from selenium.webdriver.common.actions.action_builder import ActionBuilder
    from selenium.webdriver.common.actions.pointer_input import PointerInput
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    missing.append("python3-selenium")
if missing:
    print("SKIP: the browser test needs " + ", ".join(missing) + " (scripts/install-deps installs them)")
    sys.exit(77)

from yrdic_server import Server

YRDIC, SAMPLES, SCREENSHOT = sys.argv[1], sys.argv[2], sys.argv[3]
WIDTH, HEIGHT = 1000, 640

PARAGRAPH = ("Yesterday the teacher went to the airport with a happy child and two dogs. They stood by the big window "
             "and watched the planes take off one after another, and the child wanted to see them all.\n"
             "日本語を勉強する。\n"
             "xss\n"
             "zeph\n")

LONG = "a definition long enough to need more than half of the viewport's width. " * 8
# Twelve headwords that begin with zeph, listed by prefix: more than a popup
# shows at first, and together taller than any window; one of them a word
# with no place to break.
ZEPHS = [f"zeph{c}" for c in "abcdefghijkl"]
EXTRA = ("dogs\tthe entry of dogs itself\r\n"
         "long\t" + LONG + "\r\n"
         "xss\t<img src=x onerror=alert(1)> <script>alert(2)</script> "
         "<b onmouseover=alert(3)>bold</b>\r\n"
         + "".join(f"{z}\t{'w' * 300 if z == 'zephb' else LONG}\r\n" for z in ZEPHS)).encode("cp932")
FILLER = "The cat and the dog look at the tall window, long and wide. " * 60


class Reader(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(YRDIC, SAMPLES, extra_dicts=[("extra", "extra.txt", "T", EXTRA)])
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        options.add_argument("--headless=new")
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.add_argument(f"--window-size={WIDTH},{HEIGHT}")
        options.add_argument("--disable-gpu")
        options.add_argument("--lang=en")
        try:
            cls.driver = webdriver.Chrome(service=Service(DRIVER), options=options)
        except Exception:
            cls.server.stop()
            raise
        cls.driver.set_page_load_timeout(20)
        cls.driver.set_script_timeout(10)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.stop()

    def setUp(self):
        self.driver.get(self.server.url + "/")
        WebDriverWait(self.driver, 10).until(lambda d: d.find_elements("css selector", "#dicts input"))

    def read(self, text):
        box = self.driver.find_element("id", "input")
        self.driver.execute_script("arguments[0].value = arguments[1]", box, text)
        self.driver.find_element("id", "read").click()

    def word_box(self, word, nth=0, corner=False):
        """The viewport rectangle of a word of the text: its nth occurrence (-1: the last),
        scrolled into view, or (corner) the one furthest right of those below the viewport, scrolled
        to its bottom edge."""
        return self.driver.execute_script("""
            const [word, nth, corner] = arguments;
            const view = document.documentElement;
            const boxes = [];
            const walk = document.createTreeWalker(document.getElementById('text'), NodeFilter.SHOW_TEXT);
            const nodes = [];
            while (walk.nextNode()) nodes.push(walk.currentNode);
            for (const node of nth < 0 ? nodes.slice(-1) : nodes) {
              let i = -1;
              while ((i = node.data.indexOf(word, i + 1)) >= 0) {
                const r = document.createRange(); r.setStart(node, i); r.setEnd(node, i + word.length);
                boxes.push(r);
              }
            }
            if (nth < 0) boxes.splice(0, boxes.length - 1);
            const rect = (r) => { const b = r.getClientRects()[0];
                                  return {left: b.left, top: b.top, right: b.right, bottom: b.bottom}; };
            if (!corner) {
              const r = boxes[Math.max(nth, 0)];
              if (!r) return null;
              if (rect(r).top < 0 || rect(r).bottom > view.clientHeight)
                window.scrollBy(0, rect(r).top - view.clientHeight / 2);
              return rect(r);
            }
            const below = boxes.filter((r) => rect(r).top > view.clientHeight).slice(0, 20);
            const r = below.reduce((a, b) => (rect(b).right > rect(a).right ? b : a));
            window.scrollBy(0, rect(r).bottom - view.clientHeight + 3);
            return rect(r);
        """, word, nth, corner)

    def point_at(self, x, y):
        actions = ActionBuilder(self.driver)
        actions.pointer_action.move_to_location(int(x), int(y))
        actions.perform()

    def hover(self, word, nth=0, box=None):
        box = box or self.word_box(word, nth)
        self.assertIsNotNone(box, word)
        if self.driver.execute_script("""
                const p = document.getElementById('popup'), w = arguments[0];
                if (p.hidden) return false;
                const b = p.getBoundingClientRect();
                return w.left < b.right && w.right > b.left && w.top < b.bottom && w.bottom > b.top;""", box):
            self.escape()  # the popup covers the word
        # Japanese runs start at the pointer: point at the first character.
        x = box["left"] + 4 if ord(word[0]) > 0x2000 else (box["left"] + box["right"]) / 2
        self.point_at(x, (box["top"] + box["bottom"]) / 2)
        return self.popup_text()

    def popup_text(self, containing=""):
        def shown(d):
            p = d.find_element("id", "popup")
            return p.is_displayed() and containing in p.text and p.text
        return WebDriverWait(self.driver, 5).until(shown)

    def escape(self):
        self.driver.find_element("tag name", "body").send_keys("\ue00c")
        self.popup_hidden()

    def popup_hidden(self):
        WebDriverWait(self.driver, 5).until(lambda d: not d.find_element("id", "popup").is_displayed())

    def assert_inside_viewport(self):
        """The popup inside the viewport, nothing of it wider than itself, and what is taller
        than it scrolled inside it."""
        popup, view = self.driver.execute_script("""
            const p = document.getElementById('popup'), b = p.getBoundingClientRect();
            const v = document.documentElement;
            return [{left: b.left, top: b.top, right: b.right, bottom: b.bottom, height: b.height,
                     scrollWidth: p.scrollWidth, clientWidth: p.clientWidth,
                     scrollHeight: p.scrollHeight, clientHeight: p.clientHeight,
                     overflowY: getComputedStyle(p).overflowY},
                    {width: v.clientWidth, height: v.clientHeight}];""")
        self.assertGreaterEqual(popup["left"], 0, popup)
        self.assertGreaterEqual(popup["top"], 0, popup)
        self.assertLessEqual(popup["right"], view["width"], popup)
        self.assertLessEqual(popup["bottom"], view["height"], popup)
        self.assertLessEqual(popup["scrollWidth"], popup["clientWidth"], popup)
        if popup["scrollHeight"] > popup["clientHeight"]:
            self.assertEqual(popup["overflowY"], "auto", popup)
        return popup, view

    def highlighted(self):
        return self.driver.execute_script("""
            const h = CSS.highlights.get('yrdic-word');
            return h ? [...h].map((r) => r.toString()).join('|') : '';""")

    def cursor(self):
        return self.driver.execute_script("""
            const h = CSS.highlights.get('yrdic-cursor');
            return h ? [...h].map((r) => r.toString()).join('|') : '';""")

    def keys(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()

    def headwords(self):
        return [b.text for b in self.driver.find_elements("css selector", "#popup .yr-hw")]

    def click_headword(self, headword):
        [b for b in self.driver.find_elements("css selector", "#popup .yr-hw") if b.text == headword][0].click()

    def test_words_under_the_pointer(self):
        self.read(PARAGRAPH)
        text = self.hover("went")
        self.assertIn("went goの過去\nwent → go\ngo 行く", text)
        self.assertIn("eiwa", text)
        self.assertEqual(self.highlighted(), "went")
        popup, _ = self.assert_inside_viewport()
        self.assertGreater(popup["top"], self.word_box("went")["bottom"], "the popup opens below the word")

        text = self.hover("take")
        self.assertIn("eiwa\ntake 取る、持っていく\ntake off 離陸する；（服を）脱ぐ", text)
        self.assertIn("phrases\ntake off 離陸する；脱ぐ", text)
        self.assert_inside_viewport()

        self.escape()
        self.assertEqual(self.highlighted(), "")

        self.hover("went")
        self.point_at(WIDTH - 5, 5)  # the bar, no word there
        self.popup_hidden()

    def test_entries_best_first_and_capped(self):
        self.read(PARAGRAPH)
        # The server lists eiwa (dog, a base form) before extra (dogs itself).
        self.assertEqual(self.hover("dogs"), "extra\ndogs the entry of dogs itself\neiwa\ndogs → dog\ndog 犬")

        self.driver.find_element("id", "prefix").click()
        self.hover("zeph")
        self.assertEqual(self.headwords(), ZEPHS[:8])
        more = self.driver.find_element("css selector", "#popup .yr-more")
        self.assertEqual(more.text, "4 more")
        more.click()
        WebDriverWait(self.driver, 5).until(lambda d: len(self.headwords()) == 12)
        self.assertEqual(self.headwords(), ZEPHS)
        self.assertEqual(self.driver.find_elements("css selector", "#popup .yr-more"), [])
        self.assert_inside_viewport()

    def test_how_records_were_reached_orders_them(self):
        """Records are ranked by how the server says they were reached, whatever its order;
        a rule titles the line of its candidate, a cut definition ends in an ellipsis (the
        samples have neither, so the answers are rewritten in the page)."""
        self.read(PARAGRAPH)
        self.driver.execute_script("""
            const fetched = window.fetch;
            window.fetch = async (url, options) => {
              const answer = await fetched(url, options);
              if (!String(url).startsWith('/api/lookup?')) return answer;
              const body = await answer.json();
              const how = {went: ['redirect', '', ['max']], go: ['word', 'went→go', ['definition']]};
              for (const r of body.records) [r.reached, r.rule, r.cut] = how[r.headword] || ['word', '', []];
              return new Response(JSON.stringify(body), {status: answer.status});
            };""")
        self.assertEqual(self.hover("went"), "eiwa\nwent → go\ngo 行く …\nwent goの過去")
        self.assertEqual(self.driver.execute_script(
            "return [document.querySelector('#popup .yr-cand').title, document.querySelector('#popup .yr-cut').title]"),
            ["went→go", "cut short"])

    def test_a_click_on_a_headword_shows_its_exact_entry(self):
        self.read(PARAGRAPH)
        for word, headword, exact in [
                ("went", "go", "eiwa\ngo 行く"),
                ("take", "take off", "eiwa\ntake off 離陸する；（服を）脱ぐ\nphrases\ntake off 離陸する；脱ぐ"),
                # looked up as it stands, 日本語 also finds 日本
                ("日本語", "日本語", "waei\n日本語 the Japanese language")]:
            with self.subTest(word=word, headword=headword):
                self.hover(word)
                self.click_headword(headword)
                WebDriverWait(self.driver, 5).until(lambda d: d.find_element("id", "popup").text == exact)
                self.assert_inside_viewport()
                self.escape()

    def test_japanese_text_finds_its_longest_headword(self):
        self.read(PARAGRAPH)
        text = self.hover("日本語")
        self.assertIn("waei", text)
        self.assertIn("日本語 the Japanese language", text)
        self.assertEqual(self.highlighted(), "日本語")

        # A conjugated verb shows the entry of its dictionary form and is highlighted as written.
        self.setUp()
        self.read("昨日、寿司を食べましたか。")
        self.assertIn("食べる eat", self.hover("食べました"))
        self.assertEqual(self.highlighted(), "食べました")

        # A line longer than a block of the view is cut inside 日本語: the run reads on.
        self.setUp()
        self.read("あ" * 16383 + "日本語を")
        self.assertEqual(self.driver.execute_script(
            "return [...document.querySelectorAll('#text .yr-block')].map((b) => b.textContent.length)"),
            [16384, 3])
        self.assertIn("日本語 the Japanese language", self.hover("日"))
        self.assertEqual(self.highlighted(), "日本語")

    def test_the_popup_stays_inside_the_viewport(self):
        """At a phone's, a narrow and a desktop's window size: words at the bottom right
        corner, a long entry, and a popup taller than the window, which scrolls inside itself
        and keeps to its word while the page scrolls."""
        try:
            for width, height in [(360, 640), (700, 640), (1280, 800)]:
                with self.subTest(size=(width, height)):
                    self.driver.set_window_size(width, height)
                    self.setUp()
                    self.assertLessEqual(self.driver.execute_script("return innerWidth"), width)
                    self.driver.find_element("id", "prefix").click()
                    self.read(FILLER + PARAGRAPH + FILLER)
                    for word, needs_width in [("window", False), ("long", True)]:
                        box = self.word_box(word, corner=True)
                        time.sleep(0.2)  # the scroll event has been handled
                        text = self.hover(word, box=box)
                        self.assertIn("窓" if word == "window" else LONG.strip(), text)
                        popup, view = self.assert_inside_viewport()
                        self.assertLess(popup["top"], box["bottom"] + 20, "moved up at the bottom edge")
                        if needs_width:
                            self.assertGreaterEqual(popup["right"] - popup["left"], min(450, view["width"] - 20))
                            self.assertLess(popup["left"], box["left"], "moved left at the right edge")
                        self.driver.save_screenshot(f"{SCREENSHOT}.{width}x{height}.{word}.png")
                        self.escape()

                    box = self.word_box("zeph")
                    self.driver.execute_script("window.scrollBy(0, arguments[0])", box["top"] - 100)
                    time.sleep(0.2)
                    self.hover("zeph")
                    popup, view = self.assert_inside_viewport()
                    self.assertGreater(self.driver.execute_script(
                        "const p = document.getElementById('popup'); return p.scrollHeight - p.clientHeight"), 0)
                    self.driver.find_element("css selector", "#popup .yr-more").click()
                    WebDriverWait(self.driver, 5).until(lambda d: len(self.headwords()) == 12)
                    self.assert_inside_viewport()

                    self.escape()
                    self.hover("went")
                    top = "return document.getElementById('popup').getBoundingClientRect().top"
                    before = self.driver.execute_script(top)
                    self.driver.execute_script("window.scrollBy(0, 40)")
                    WebDriverWait(self.driver, 5).until(lambda d: d.execute_script(top) == before - 40)
                    self.assertEqual(self.highlighted(), "went")
                    self.assert_inside_viewport()
                    self.escape()
        finally:
            self.driver.set_window_size(WIDTH, HEIGHT)

    def test_a_zoomed_phone_screen(self):
        """A phone's screen zoomed in by a pinch: the popup stays inside the part of the page
        that can be seen, not merely inside the layout's viewport."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": 360, "height": 640, "deviceScaleFactor": 2, "mobile": True})
        try:
            self.setUp()
            self.read("long window " * 400)
            self.driver.execute_cdp_cmd("Input.synthesizePinchGesture", {"x": 300, "y": 400, "scaleFactor": 2.5})
            WebDriverWait(self.driver, 5).until(lambda d: d.execute_script("return visualViewport.scale") > 2)
            for word, definition in [("window", "窓"), ("long", LONG.strip()[:40])]:
                seen, box = self.driver.execute_script("""
                    const v = visualViewport, word = arguments[0];
                    const seen = {left: v.offsetLeft, top: v.offsetTop, right: v.offsetLeft + v.width,
                                  bottom: v.offsetTop + v.height};
                    const node = document.querySelector('#text .yr-block').firstChild;
                    for (let i = node.data.indexOf(word); i >= 0; i = node.data.indexOf(word, i + 1)) {
                      const r = document.createRange(); r.setStart(node, i); r.setEnd(node, i + word.length);
                      const b = r.getClientRects()[0];
                      if (b.left > seen.left && b.right < seen.right && b.top > seen.top && b.bottom < seen.bottom)
                        return [seen, b.toJSON()];
                    }""", word)
                if self.driver.find_element("id", "popup").is_displayed():
                    self.escape()
                # The pointer's coordinates are those of the part that can be seen.
                self.point_at((box["left"] + box["right"]) / 2 - seen["left"], (box["top"] + box["bottom"]) / 2 - seen["top"])
                self.assertIn(definition, self.popup_text())
                popup = self.driver.execute_script("return document.getElementById('popup').getBoundingClientRect().toJSON()")
                for side in ["left", "top"]:
                    self.assertGreaterEqual(popup[side], seen[side] - 0.5, (popup, seen))
                for side in ["right", "bottom"]:
                    self.assertLessEqual(popup[side], seen[side] + 0.5, (popup, seen))
        finally:
            self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_the_keyboard(self):
        self.read(PARAGRAPH)
        self.point_at(WIDTH - 5, 5)  # the mouse rests on the bar, away from the text
        self.driver.find_element("id", "prefix").click()   # then Tab goes on to the text
        self.keys(Keys.TAB)
        self.assertTrue(self.driver.execute_script(
            "const t = document.getElementById('text');"
            "return document.activeElement === t && t.matches(':focus-visible')"
            " && getComputedStyle(t).outlineStyle !== 'none'"))
        moves = [(Keys.ARROW_RIGHT, "Yesterday"), (Keys.ARROW_RIGHT, "the"), (Keys.ARROW_RIGHT, "teacher"),
                 (Keys.ARROW_RIGHT, "went"), (Keys.ARROW_LEFT, "teacher"), (Keys.ARROW_RIGHT, "went")]
        for key, word in moves:
            self.keys(key)
            self.assertEqual(self.cursor(), word)
        self.keys(Keys.ENTER)
        self.assertIn("went goの過去", self.popup_text())
        self.assertGreater(self.driver.execute_script(
            "return document.getElementById('popup').getBoundingClientRect().top"), self.word_box("went")["bottom"])

        # Into the popup with Tab, from entry to entry with the arrows, Enter opens one.
        self.keys(Keys.TAB)
        self.assertEqual(self.driver.switch_to.active_element.text, "went")
        self.keys(Keys.ARROW_DOWN)
        self.assertEqual(self.driver.switch_to.active_element.text, "go")
        self.keys(Keys.ENTER)
        WebDriverWait(self.driver, 5).until(lambda d: d.find_element("id", "popup").text == "eiwa\ngo 行く")
        self.assertEqual(self.driver.switch_to.active_element.text, "go")
        self.keys(Keys.ESCAPE)
        self.popup_hidden()
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "text")
        self.assertEqual(self.cursor(), "went")

        # Down and up a line; the open popup goes along with the cursor.
        line = self.word_box("went")["top"]
        self.keys(Keys.ARROW_DOWN)
        below = self.driver.execute_script(
            "return [...CSS.highlights.get('yrdic-cursor')][0].getBoundingClientRect().top")
        self.assertGreater(below, line)
        self.keys(Keys.ARROW_UP)
        self.assertEqual(self.cursor(), "went")
        self.keys(Keys.ARROW_RIGHT, Keys.ARROW_RIGHT, Keys.ARROW_RIGHT, Keys.ARROW_RIGHT, Keys.ARROW_RIGHT)
        self.assertEqual(self.cursor(), "a")
        self.keys(Keys.ENTER)
        self.popup_text("ひとつの")
        self.keys(Keys.ARROW_RIGHT)
        self.assertEqual(self.cursor(), "happy")
        self.popup_text("幸せな")

        # In Japanese, Right goes past the headword that the popup shows.
        self.setUp()
        self.read("日本語を勉強する。")
        self.driver.execute_script("document.getElementById('text').focus()")
        self.keys(Keys.ARROW_RIGHT)
        self.assertEqual(self.cursor(), "日")
        self.keys(Keys.ENTER)
        self.popup_text("the Japanese language")
        self.assertEqual(self.highlighted(), "日本語")
        self.keys(Keys.ARROW_RIGHT)
        self.assertEqual(self.cursor(), "を")

    def test_dark_mode_follows_the_system(self):
        def luminance(css):
            r, g, b = [int(v) for v in css[css.index("(") + 1:css.index(")")].split(",")[:3]]
            return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255

        try:
            for scheme in ["light", "dark"]:
                with self.subTest(scheme=scheme):
                    self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
                        "features": [{"name": "prefers-color-scheme", "value": scheme}]})
                    self.setUp()
                    self.read(PARAGRAPH)
                    self.hover("went")
                    colours = self.driver.execute_script("""
                        return ['html', '#bar', '#popup'].map((s) => {
                          const c = getComputedStyle(document.querySelector(s));
                          return [c.color, c.backgroundColor];
                        });""")
                    for ink, paper in colours:
                        if scheme == "dark":
                            self.assertLess(luminance(paper), 0.2, colours)
                            self.assertGreater(luminance(ink), 0.7, colours)
                        else:
                            self.assertGreater(luminance(paper), 0.8, colours)
                            self.assertLess(luminance(ink), 0.3, colours)
                    self.driver.save_screenshot(f"{SCREENSHOT}.{scheme}.png")
        finally:
            self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})

    def test_a_long_text_stays_responsive(self):
        """A 1 MB text goes into the view in blocks: the page answers a script while the rest is
        laid out (the bound is generous: a block takes milliseconds, where a text laid out at
        once holds the page for the whole layout)."""
        self.driver.execute_script("document.getElementById('input').value = arguments[0].repeat(arguments[1])",
                                   PARAGRAPH, 1_000_000 // len(PARAGRAPH.encode()))
        self.driver.find_element("id", "read").click()
        slowest, busy = 0, 0
        while True:
            start = time.monotonic()
            state = self.driver.execute_script("return document.getElementById('text').getAttribute('aria-busy')")
            slowest = max(slowest, time.monotonic() - start)
            if state is None:
                break
            busy += 1
        self.assertGreater(busy, 0, "the text was laid out in one go")
        self.assertLess(slowest, 0.5)
        whole = self.driver.execute_script(
            "return [document.getElementById('text').textContent.length, document.getElementById('input').value.length]")
        self.assertEqual(whole[0], whole[1])
        self.assertIn("went goの過去", self.hover("went", nth=-1))

    def test_definitions_are_text_never_markup(self):
        self.read(PARAGRAPH)
        text = self.hover("xss")
        self.assertIn("<img src=x onerror=alert(1)> <script>alert(2)</script> <b onmouseover=alert(3)>bold</b>",
                      text)
        self.assertEqual(self.driver.find_elements("css selector", "#popup img, #popup script, #popup b"), [])
        time.sleep(0.3)
        with self.assertRaises(NoAlertPresentException):
            self.driver.switch_to.alert.text

    def test_a_file_in_shift_jis_or_utf8(self):
        text = "犬を見る。We went home.\n"
        for encoding in ["cp932", "utf-8"]:
            with self.subTest(encoding=encoding):
                path = os.path.join(self.server.dir, f"text-{encoding}.txt")
                with open(path, "wb") as f:
                    f.write(text.encode(encoding))
                self.driver.get(self.server.url + "/")
                self.driver.find_element("id", "file").send_keys(path)
                WebDriverWait(self.driver, 5).until(lambda d: d.find_element("id", "text").is_displayed())
                self.assertEqual(self.driver.find_element("id", "text").text, text.strip())
                self.assertIn("犬 dog", self.hover("犬"))
                self.assertIn("went goの過去", self.hover("went"))

    def test_a_tap_does_what_a_rest_does(self):
        self.read(PARAGRAPH)
        box = self.word_box("went")
        finger = PointerInput(interaction.POINTER_TOUCH, "finger")
        actions = ActionBuilder(self.driver, mouse=finger)
        actions.pointer_action.move_to_location(int((box["left"] + box["right"]) / 2),
                                                int((box["top"] + box["bottom"]) / 2))
        actions.pointer_action.pointer_down()
        actions.pointer_action.pointer_up()
        actions.perform()
        self.assertIn("went goの過去", self.popup_text())
        self.assert_inside_viewport()

    def test_zz_screenshot(self):
        self.read("Yesterday the teacher went to the airport with a happy child. They stood by the big "
                  "window and watched the planes take off one after another.\n\n日本語を勉強する。本を読む。")
        self.hover("take")
        self.driver.save_screenshot(SCREENSHOT)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)

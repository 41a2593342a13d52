"""The reader page in a real browser (Debian's chromium, headless, through
chromium-driver and python3-selenium) against yrdic serve --http on the
sample dictionaries: the popup of a word under the pointer, its place in the
viewport, a click on a headword, Japanese text, and definitions that hold
markup.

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
    from selenium.webdriver.common.actions import interaction
    from selenium.webdriver.common.actions.action_builder import ActionBuilder
    from selenium.webdriver.common.actions.pointer_input import PointerInput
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
             "xss\n")

LONG = "a definition long enough to need more than half of the viewport's width. " * 8
EXTRA = ("long\t" + LONG + "\r\n"
           "xss\t<img src=x onerror=alert(1)> <script>alert(2)</script> "
           "<b onmouseover=alert(3)>bold</b>\r\n").encode("cp932")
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
        """The viewport rectangle of a word of the text: its nth occurrence, or (corner) one in
        the right part of a line, scrolled to the bottom edge of the viewport."""
        return self.driver.execute_script("""
            const [word, nth, corner] = arguments;
            const node = document.getElementById('text').firstChild;
            const view = document.documentElement;
            const boxes = [];
            let i = -1;
            while ((i = node.data.indexOf(word, i + 1)) >= 0) {
              const r = document.createRange(); r.setStart(node, i); r.setEnd(node, i + word.length);
              boxes.push(r);
            }
            const rect = (r) => { const b = r.getClientRects()[0];
                                  return {left: b.left, top: b.top, right: b.right, bottom: b.bottom}; };
            if (!corner) return boxes[nth] && rect(boxes[nth]);
            const r = boxes.find((r) => rect(r).right > view.clientWidth * 0.6 && rect(r).top > view.clientHeight);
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
        popup, view = self.driver.execute_script("""
            const b = document.getElementById('popup').getBoundingClientRect();
            const v = document.documentElement;
            return [{left: b.left, top: b.top, right: b.right, bottom: b.bottom},
                    {width: v.clientWidth, height: v.clientHeight}];""")
        self.assertGreaterEqual(popup["left"], 0, popup)
        self.assertGreaterEqual(popup["top"], 0, popup)
        self.assertLessEqual(popup["right"], view["width"], popup)
        self.assertLessEqual(popup["bottom"], view["height"], popup)
        return popup, view

    def highlighted(self):
        return self.driver.execute_script("""
            const h = CSS.highlights.get('yrdic-word');
            return h ? [...h].map((r) => r.toString()).join('|') : '';""")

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

        self.assertEqual(self.hover("dogs"), "eiwa\ndogs → dog\ndog 犬")
        self.escape()
        self.assertEqual(self.highlighted(), "")

        self.hover("went")
        self.point_at(WIDTH - 5, 5)  # the bar, no word there
        self.popup_hidden()

    def test_a_click_on_a_headword_looks_it_up(self):
        self.read(PARAGRAPH)
        self.hover("went")
        go = [b for b in self.driver.find_elements("css selector", "#popup .yr-hw") if b.text == "go"]
        self.assertEqual(len(go), 1)
        go[0].click()
        text = self.popup_text("行く")
        self.assertNotIn("goの過去", text)
        self.assertEqual(text, "eiwa\ngo 行く")
        self.assert_inside_viewport()

    def test_japanese_text_finds_its_longest_headword(self):
        self.read(PARAGRAPH)
        text = self.hover("日本語")
        self.assertIn("waei", text)
        self.assertIn("日本語 the Japanese language", text)
        self.assertEqual(self.highlighted(), "日本語")

    def test_a_word_at_the_bottom_right_corner(self):
        self.driver.set_window_size(700, HEIGHT)  # narrower than the text, so words reach the right edge
        try:
            self.read(FILLER)
            for word, needs_width in [("window", False), ("long", True)]:
                box = self.word_box(word, corner=True)
                time.sleep(0.2)  # the scroll has hidden the popup
                text = self.hover(word, box=box)
                self.assertIn("窓" if word == "window" else LONG.strip(), text)
                popup, view = self.assert_inside_viewport()
                self.assertLess(popup["top"], box["bottom"] + 20, "moved up at the bottom edge")
                if needs_width:
                    self.assertGreaterEqual(popup["right"] - popup["left"], min(450, view["width"] - 20))
                    self.assertLess(popup["left"], box["left"], "moved left at the right edge")
                self.driver.save_screenshot(f"{SCREENSHOT}.{word}.png")
                self.escape()
        finally:
            self.driver.set_window_size(WIDTH, HEIGHT)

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

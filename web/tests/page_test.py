#!/usr/bin/env python3
"""The page through its own controls, in headless Chromium: the road of a
file from the README, step by step, held byte for byte to the native
programs (and again with CR LF files, and again from a bookmarked address);
files shown as text, never as markup; no request made; bad input answered
with a message; the page answering during a long run; its looks at a
phone's width and in the dark, saved as screenshots.

usage: page_test.py --page HTML --native BIN --examples DIR --out DIR [TestClass...]
"""

import os
import re
import shutil
import struct
import tempfile
import time
import unittest
import zlib

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

import support
from support import Browser, crlf, example, run_native

# Records every breach of the page's Content-Security-Policy, from before
# the page's own scripts run.
WATCH_POLICY = """
window.policyViolations = [];
document.addEventListener('securitypolicyviolation', (event) => {
  window.policyViolations.push(event.violatedDirective + ' ' + event.blockedURI);
});
"""

# Records the file of every list of sequences the page asks the worker for.
WATCH_LISTINGS = """
window.listings = [];
(() => {
  const post = Worker.prototype.postMessage;
  Worker.prototype.postMessage = function (message, ...rest) {
    if (message && message.program === 'rangepick' && message.args[0] === '-l')
      window.listings.push(message.args[1]);
    return post.call(this, message, ...rest);
  };
})();
"""


def marked(data):
    """Bytes as the page shows them: text, with control characters other
    than the tab and the newline as caret marks (^L, ^M, ^@)."""
    text = data.decode("utf-8", errors="replace") if isinstance(data, bytes) else data
    return re.sub(
        r"[\x00-\x08\x0b-\x1f\x7f]",
        lambda m: "^?" if m.group() == "\x7f" else "^" + chr(ord(m.group()) + 64),
        text,
    )


class Page:
    """The page in a browser, worked through its controls."""

    def __init__(self, name, fragment="", width=1200, flags=()):
        self.name = name
        self.downloads = os.path.join(support.OPTIONS.out, "downloads", name)
        shutil.rmtree(self.downloads, ignore_errors=True)
        self.screens = os.path.join(support.OPTIONS.out, "screens")
        os.makedirs(self.screens, exist_ok=True)
        self.browser = Browser(
            downloads=self.downloads, width=width, before_page=(WATCH_POLICY, WATCH_LISTINGS), flags=flags
        )
        self.driver = self.browser.driver
        self.driver.get_log("performance")  # the browser's own start, before the page
        self.ready_after = self.browser.open(fragment=fragment)

    def close(self):
        self.browser.close()

    def find(self, element_id):
        return self.browser.find(element_id)

    def text(self, element_id):
        return self.driver.execute_script("return document.getElementById(arguments[0]).textContent", element_id)

    def wait(self, condition, timeout=120):
        return self.browser.wait(lambda driver: condition(), timeout)

    def load(self, *paths):
        # The notes of this load, not those of the last one, which may name
        # the same file: the page writes them anew after every load.
        self.driver.execute_script(
            "window.notesWritten = false;"
            "new MutationObserver((changes, observer) => {"
            "  window.notesWritten = true; observer.disconnect();"
            "}).observe(document.getElementById('file-notes'), {childList: true});"
        )
        self.find("file-input").send_keys("\n".join(paths))
        names = [os.path.basename(path) for path in paths]
        self.wait(lambda: self.driver.execute_script("return window.notesWritten;")
                  and all(name in self.text("file-notes") for name in names))
        return self.text("file-notes")

    def choose(self, element_id, value):
        menu = Select(self.find(element_id))
        try:
            menu.select_by_value(value)
        except Exception:
            menu.select_by_visible_text(value)

    def type(self, element_id, text):
        field = self.find(element_id)
        field.clear()
        field.send_keys(text)

    def tick(self, element_id, on=True):
        box = self.find(element_id)
        if box.is_selected() != on:
            box.click()

    def steps_done(self):
        return len(self.driver.find_elements(By.CSS_SELECTOR, "#step-list li"))

    def run(self):
        before = self.steps_done()
        self.find("run-button").click()
        self.wait(lambda: self.steps_done() > before and self.find("run-button").is_enabled())

    def button(self, label, within="body"):
        """A button by its visible text or its label."""
        for button in self.driver.find_elements(By.CSS_SELECTOR, within + " button"):
            if label in (button.text, button.get_attribute("aria-label")) and button.is_displayed():
                return button
        raise AssertionError("no button " + label)

    def download(self, label, name, within="body"):
        self.button(label, within).click()
        path = os.path.join(self.downloads, name)
        self.wait(lambda: os.path.exists(path), 30)
        with open(path, "rb") as f:
            return f.read()

    def screenshot(self, name):
        self.browser.screenshot(os.path.join(self.screens, name + ".png"))

    def requests(self):
        """The addresses asked for besides the page and its worker."""
        page = "file://" + support.OPTIONS.page
        return [
            url
            for url in self.browser.requests()
            if url.split("#")[0] != page and not url.startswith("blob:null/")
        ]


# The README's road of a file: the controls set for each step, the command
# line the page must show for it, and the run at a prompt.
def road_steps(page):
    def pagemark(source, output):
        page.choose("program", "pagemark")
        page.choose("pagemark-stdin", source)
        page.type("stdout-name", output)

    def chainup():
        page.choose("program", "chainup")
        for name in ("club.seq", "workshop.seq"):
            page.choose("chainup-add", name)
            page.button("Add").click()
        page.type("stdout-name", "all.seq")

    def tallyup():
        page.choose("program", "tallyup")
        page.choose("tallyup-file", "all.seq")
        page.type("stdout-name", "numbered.seq")

    def rangepick():
        page.choose("program", "rangepick")
        page.choose("rangepick-file", "numbered.seq")
        # The range is chosen by clicking sequences 2 and 3 in the list.
        page.wait(lambda: len(page.driver.find_elements(By.CSS_SELECTOR, "#sequence-rows tr")) > 0)
        page.button("Choose sequence 2").click()
        page.button("Choose sequence 3").click()
        page.type("stdout-name", "")

    def callmorph():
        page.choose("program", "callmorph")
        page.choose("callmorph-keyword", "partner")
        page.choose("callmorph-stdin", "00reader.txt")
        page.type("stdout-name", "partner.txt")

    def twocol():
        page.choose("program", "twocol")
        page.choose("twocol-left", "00reader.txt")
        page.choose("twocol-right", "partner.txt")
        page.type("stdout-name", "twocol.txt")

    return [
        (lambda: pagemark("club.txt", "club.seq"), "pagemark < club.txt > club.seq",
         ("pagemark", [], "club.txt", "club.seq")),
        (lambda: pagemark("workshop.txt", "workshop.seq"), "pagemark < workshop.txt > workshop.seq",
         ("pagemark", [], "workshop.txt", "workshop.seq")),
        (chainup, "chainup club.seq workshop.seq > all.seq",
         ("chainup", ["club.seq", "workshop.seq"], None, "all.seq")),
        (tallyup, "tallyup all.seq > numbered.seq", ("tallyup", ["all.seq"], None, "numbered.seq")),
        (rangepick, "rangepick 2,3 numbered.seq", ("rangepick", ["2,3", "numbered.seq"], None, None)),
        (callmorph, "callmorph partner < 00reader.txt > partner.txt",
         ("callmorph", ["partner"], "00reader.txt", "partner.txt")),
        (twocol, "twocol 00reader.txt partner.txt > twocol.txt",
         ("twocol", ["00reader.txt", "partner.txt"], None, "twocol.txt")),
    ]


def native_step(folder, program, args, stdin, stdout):
    """One step at a prompt, in `folder`: PROGRAM ARGS < STDIN > STDOUT."""
    data = b""
    if stdin:
        with open(os.path.join(folder, stdin), "rb") as f:
            data = f.read()
    before = support.folder_files(folder)
    result = run_native(program, args, stdin=data, folder=folder)
    if stdout:
        with open(os.path.join(folder, stdout), "wb") as f:
            f.write(result["stdout"])
    result["written"] = sorted(
        name for name, content in result["files"].items() if before.get(name) != content
    )
    return result


class Road(unittest.TestCase):
    def make_examples(self, line_ends):
        folder = tempfile.mkdtemp(prefix="suite-road-")
        self.addCleanup(shutil.rmtree, folder)
        for name in ("club.txt", "workshop.txt"):
            data = example(name)
            with open(os.path.join(folder, name), "wb") as f:
                f.write(crlf(data) if line_ends == "crlf" else data)
        native = os.path.join(folder, "native")
        os.makedirs(native)
        for name in ("club.txt", "workshop.txt"):
            shutil.copy(os.path.join(folder, name), native)
        return folder, native

    def check_network(self, page):
        self.assertEqual(page.requests(), [])
        self.assertEqual(page.driver.execute_script("return window.policyViolations"), [])
        self.assertEqual(
            page.driver.execute_script("return performance.getEntriesByType('resource').length"), 0
        )

    def walk_the_road(self, line_ends):
        folder, native_folder = self.make_examples(line_ends)
        page = Page("road-" + line_ends)
        self.addCleanup(page.close)
        page.load(os.path.join(folder, "club.txt"), os.path.join(folder, "workshop.txt"))
        page.screenshot("road-%s-0-loaded" % line_ends)
        commands = []
        for number, (set_controls, command, native_args) in enumerate(road_steps(page), 1):
            commands.append(command)
            with self.subTest(step=command):
                set_controls()
                self.assertEqual(page.text("command-line"), command)
                page.run()
                page.screenshot("road-%s-%d-%s" % (line_ends, number, native_args[0]))
                native = native_step(native_folder, *native_args)
                self.assertEqual(page.text("result-command"), command)
                self.assertEqual(page.text("result-status"), "Exit status %d" % native["status"])
                self.assertEqual(page.text("result-messages"), marked(native["stderr"]))
                # Standard output: shown with its marks, and downloaded
                # under its own name with its bytes.
                shown = page.driver.execute_script(
                    "return document.querySelector('#result-outputs pre').textContent"
                )
                self.assertEqual(shown, marked(native["stdout"]))
                if native_args[3]:
                    self.assertEqual(
                        page.download("Download " + native_args[3], native_args[3], "#result-outputs"),
                        native["stdout"],
                    )
                # Every file the program wrote.
                for name in native["written"]:
                    self.assertEqual(
                        page.download("Download " + name, name, "#result-outputs"), native["files"][name], name
                    )
                if native_args[0] == "rangepick":
                    self.check_sequence_list(page, native_folder)
                if native_args[0] == "twocol":
                    self.check_columns(page, native["stdout"])
        self.assertEqual(page.text("pipeline"), "\n".join(commands))
        self.check_network(page)
        address = page.driver.current_url
        self.assertIn("#steps=", address)
        return folder, native_folder, address[address.index("#"):]

    def check_sequence_list(self, page, native_folder):
        listing = run_native("rangepick", ["-l", "numbered.seq"], folder=native_folder)
        self.assertEqual(listing["status"], 0, listing["stderr"])
        rows = page.driver.execute_script(
            "return [...document.querySelectorAll('#sequence-rows tr')]"
            ".map((row) => [...row.cells].map((cell) => cell.textContent))"
        )
        expected = [
            marked(line.rstrip("\r")).split("\t") for line in listing["stdout"].decode().split("\n")[:-1]
        ]
        self.assertEqual(rows, expected)

    def check_columns(self, page, stdout):
        cells = page.driver.execute_script(
            "return [...document.querySelectorAll('#result-outputs .columns > div')]"
            ".map((cell) => [cell.className, cell.textContent, cell.getBoundingClientRect().left])"
        )
        lines = stdout.decode().replace("\r\n", "\n").split("\n")
        if lines[-1] == "":
            lines.pop()
        self.assertEqual(len(cells), 2 * len(lines))
        for line, left, right in zip(lines, cells[0::2], cells[1::2]):
            self.assertEqual([left[0], right[0]], ["left", "right"])
            self.assertEqual(left[1] + " | " + right[1], marked(line))
        # Every right-hand text starts at the same place.
        self.assertEqual(len({round(right[2]) for right in cells[1::2]}), 1)

    def test_the_road_of_a_file(self):
        self.walk_the_road("plain")

    def test_the_road_of_a_file_with_cr_lf(self):
        folder, native_folder, fragment = self.walk_the_road("crlf")
        # A bookmark of the address runs the same steps on the same files.
        page = Page("road-bookmark", fragment=fragment)
        self.addCleanup(page.close)
        self.assertIn("holds 7 steps", page.text("replay-notes"))
        page.load(os.path.join(folder, "club.txt"), os.path.join(folder, "workshop.txt"))
        page.button("Run the steps again").click()
        page.wait(lambda: page.text("replay-notes").startswith("Ran 7 steps."))
        page.screenshot("road-bookmark")
        produced = support.folder_files(native_folder)
        for name in sorted(produced):
            if name not in ("club.txt", "workshop.txt"):
                self.assertEqual(page.download("Download " + name, name), produced[name], name)
        self.check_network(page)


class Safety(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.page = Page("safety")
        cls.folder = tempfile.mkdtemp(prefix="suite-safety-")

    @classmethod
    def tearDownClass(cls):
        cls.page.close()
        shutil.rmtree(cls.folder)

    MARKUP = (
        b"\n<script>window.pwned = 'script';</script>\n"
        b"<img src=x onerror=\"window.pwned = 'img'\">\n"
        b"<b>bold</b> &amp; &lt;\n"
    )

    def test_markup_in_a_file_is_shown_as_text(self):
        page = self.page
        name = '<img src=x onerror="window.pwned=1">.txt'
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(self.MARKUP)
        page.load(path)
        page.button("View " + name).click()
        self.assertEqual(page.text("viewer-text"), self.MARKUP.decode())
        page.choose("program", "pagemark")
        page.choose("pagemark-stdin", name)
        page.type("stdout-name", "markup.out")
        page.run()
        self.assertEqual(
            page.driver.execute_script("return document.querySelector('#result-outputs pre').textContent"),
            self.MARKUP.decode(),
        )
        # Steps read from an address are shown as text too.
        page.driver.execute_script(
            "location.hash = '#steps=' + encodeURIComponent(JSON.stringify(["
            "{program: 'callmorph', args: ['<img src=x onerror=\"window.pwned=2\">'], env: {},"
            " stdin: null, stdout: null}])); location.reload();"
        )
        page.wait(lambda: "holds 1 step" in page.text("replay-notes"))
        self.assertIn("<img src=x onerror=", page.text("step-list"))
        page.screenshot("safety-markup")
        self.assertEqual(page.driver.execute_script("return document.querySelectorAll('img, b').length"), 0)
        self.assertIsNone(page.driver.execute_script("return window.pwned"))

    def test_no_connection_can_be_made(self):
        page = self.page
        policy = page.driver.execute_script(
            "return document.querySelector('meta[http-equiv=Content-Security-Policy]').content"
        )
        directives = dict((part.split() + [""])[:2] for part in policy.split(";"))
        self.assertEqual(directives["default-src"], "'none'")
        self.assertEqual(directives["connect-src"], "'none'")
        # No source from elsewhere: only the page's own inline code, by hash.
        self.assertNotRegex(policy, r"https?:|\*|'unsafe-inline'|'unsafe-eval'|'self'|data:")
        self.assertEqual(page.requests(), [])
        self.assertEqual(page.driver.execute_script("return window.policyViolations"), [])
        # A fault of the page that tried to send a file away would be stopped.
        answer = page.driver.execute_async_script(
            "const done = arguments[0];"
            "fetch('http://127.0.0.1:9/').then(() => done('sent'), () => done('refused'));"
        )
        self.assertEqual(answer, "refused")
        violations = page.driver.execute_script("return window.policyViolations")
        self.assertEqual([v.split(" ")[0] for v in violations], ["connect-src"])

    def test_the_page_answers_during_a_long_run(self):
        page = self.page
        path = os.path.join(self.folder, "long.txt")
        with open(path, "wb") as f:
            f.write(b"Fri Sep 21 2026  Club night\nHEADS SQUARE THRU 4\n\n" * 1500000)
        page.load(path)
        page.choose("program", "pagemark")
        page.choose("pagemark-stdin", "long.txt")
        page.type("stdout-name", "long.seq")
        page.find("run-button").click()
        self.assertFalse(page.find("run-button").is_enabled())
        # The main thread answers at once: a timer fires on time, and typing
        # changes the command line shown.
        delay = page.driver.execute_async_script(
            "const done = arguments[0]; const t = performance.now();"
            "setTimeout(() => done(performance.now() - t), 0);"
        )
        self.assertLess(delay, 250)
        page.find("stdout-name").send_keys("2")
        self.assertEqual(page.text("command-line"), "pagemark < long.txt > long.seq2")
        self.assertFalse(page.find("run-button").is_enabled(), "the run ended before the page was tried")
        page.screenshot("safety-long-run")
        page.wait(lambda: page.find("run-button").is_enabled())
        self.assertEqual(page.text("result-status"), "Exit status 0")


class BadInput(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.page = Page("bad-input")
        cls.folder = tempfile.mkdtemp(prefix="suite-bad-")

    @classmethod
    def tearDownClass(cls):
        cls.page.close()
        shutil.rmtree(cls.folder)

    def write(self, name, data, folder=None):
        folder = os.path.join(self.folder, folder) if folder else self.folder
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_bad_input(self):
        page = self.page

        with self.subTest("nothing loaded"):
            page.choose("program", "pagemark")
            page.find("run-button").click()
            self.assertEqual(page.text("step-notes"), "Load a file first: choose or drop one above.")
            self.assertEqual(page.driver.switch_to.active_element.get_attribute("id"), "file-input")

        with self.subTest("nothing chosen"):
            page.load(self.write("club.txt", example("club.txt"), "one"))
            page.find("run-button").click()
            self.assertEqual(page.text("step-notes"), "Choose the file for standard input.")
            self.assertEqual(page.driver.switch_to.active_element.get_attribute("id"), "pagemark-stdin")
            self.assertEqual(page.steps_done(), 0)

        with self.subTest("two files of the same name"):
            notes = page.load(self.write("club.txt", example("workshop.txt"), "two"))
            self.assertIn("this one is loaded as club-2.txt", notes)
            notes = page.load(self.write("club.txt", example("club.txt"), "three"))
            self.assertEqual(notes, "club.txt is loaded already, with the same content.")

        with self.subTest("a picture"):
            png = b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + b"IHDR" + struct.pack(">IIBBBBB", 1, 1, 8, 0, 0, 0, 0)
            png += struct.pack(">I", zlib.crc32(png[12:29])) + b"\0\0\0\0IEND\xaeB`\x82"
            notes = page.load(self.write("photo.png", png))
            self.assertIn("photo.png does not look like a text file", notes)
            page.button("View photo.png").click()
            self.assertTrue(page.text("viewer-text").startswith("\ufffdPNG^M\n^Z\n^@^@^@^MIHDR"))

        with self.subTest("a file too large to hold"):
            path = os.path.join(self.folder, "huge.txt")
            with open(path, "wb") as f:
                f.truncate(300 * 1024 * 1024)
            notes = page.load(path)
            self.assertEqual(
                notes,
                "huge.txt is too large for the page (300 MiB; at most 256 MiB). "
                "The programs at a prompt take files of any size.",
            )
            self.assertNotIn("huge.txt", page.text("file-rows"))

        with self.subTest("a folder dropped"):
            page.driver.execute_script(
                """
const drop = new Event('drop', {bubbles: true, cancelable: true});
drop.dataTransfer = {items: [
  {kind: 'file', webkitGetAsEntry: () => ({isDirectory: true, name: 'dances'}), getAsFile: () => null},
  {kind: 'file', webkitGetAsEntry: () => ({isDirectory: false, name: 'dropped.txt'}),
   getAsFile: () => new File(['Mon 1\\n'], 'dropped.txt')},
]};
document.getElementById('drop-zone').dispatchEvent(drop);
"""
            )
            page.wait(lambda: "dropped.txt" in page.text("file-notes"))
            self.assertEqual(
                page.text("file-notes"),
                "dances is a folder: drop or choose the files in it instead.\nLoaded dropped.txt (6 bytes).",
            )
        page.screenshot("bad-input")

    def test_a_browser_that_cannot_run_the_programs(self):
        # Without its compiler V8 has no WebAssembly at all, as an old
        # browser lacks the vector instructions: the page says which
        # browsers can, and a step still ends with a status and a message.
        page = Page("no-webassembly", flags=("--js-flags=--jitless",))
        self.addCleanup(page.close)
        self.assertTrue(page.ready_after.startswith("failed:"), page.ready_after)
        self.assertEqual(
            page.text("readiness"),
            "The programs cannot start: Uncaught ReferenceError: WebAssembly is not defined. "
            "This page needs a browser that runs WebAssembly with SIMD: "
            "Chrome or Edge 91, Firefox 89, Safari 16.4, or later.",
        )
        page.load(self.write("club.txt", example("club.txt")))
        page.choose("program", "pagemark")
        page.choose("pagemark-stdin", "club.txt")
        page.run()
        self.assertEqual(page.text("result-status"), "Exit status 1")
        self.assertEqual(
            page.text("result-messages"),
            "pagemark: stopped by an internal error: ReferenceError: WebAssembly is not defined\n",
        )
        page.screenshot("no-webassembly")

    def test_an_address_that_holds_no_steps(self):
        page = Page("bad-address", fragment="#steps=%5Bnot%20json")
        self.addCleanup(page.close)
        self.assertEqual(page.text("replay-notes"), "The address holds steps that this page cannot read.")


# Four sequences. The second has no title line, so no title number; the
# others' title numbers are not their places, and the fourth's, 2, is the
# second's place.
FOUR_SEQUENCES = (
    b"\nMon 1\nBasic 10\nHEADS SQUARE THRU\n\x0c\nTue 2\n\x0c\nThu 3\nBasic 4\nSIDES STAR\n"
    b"\x0c\nFri 4\nBasic 2\nALL\n"
)


class Views(unittest.TestCase):
    """The list of sequences, and twocol's columns."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="suite-views-")
        self.addCleanup(shutil.rmtree, self.folder)

    def write(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def sequence_rows(self, page):
        return page.driver.execute_script(
            "return [...document.querySelectorAll('#sequence-rows tr')]"
            ".map((row) => [row.dataset.ordinal, row.classList.contains('in-range')])"
        )

    def list_sequences(self, page, name, count):
        page.choose("program", "rangepick")
        page.choose("rangepick-file", name)
        page.wait(lambda: len(self.sequence_rows(page)) == count)

    def test_sequences_chosen_with_and_without_t(self):
        page = Page("views-sequences")
        self.addCleanup(page.close)
        page.load(self.write("four.seq", FOUR_SEQUENCES))
        self.list_sequences(page, "four.seq", 4)
        field = page.find("rangepick-range")
        # The sequences clicked with -t on or off; the range they make
        # without -t and with it, whichever is on when they are clicked.
        for name, by_title, clicks, ordinals, titles in [
            ("the third, then the first", False, [3, 1], "1,3", "10,4"),
            ("the fourth, under -t", True, [4], "4,4", "2,2"),
            ("from one without a title number", False, [2, 4], "2,4", ""),
            ("one without a title number, under -t", True, [2], "", ""),
        ]:
            with self.subTest(name):
                page.tick("rangepick-t", by_title)
                field.send_keys("x", Keys.CONTROL, "a", Keys.NULL, Keys.BACKSPACE)
                for number in clicks:
                    page.button("Choose sequence %d" % number).click()
                if not ordinals:
                    self.assertEqual(
                        page.text("sequence-notes"),
                        "Sequence 2 has no title number, and under -t the range names title numbers: "
                        "it cannot be chosen unless -t is off.",
                    )
                for title_numbers in (by_title, not by_title, by_title):
                    page.tick("rangepick-t", title_numbers)
                    expected = titles if title_numbers else ordinals
                    self.assertEqual(field.get_attribute("value"), expected)
                    words = ["rangepick"] + ["-t"] * title_numbers + [expected or "RANGE", "four.seq"]
                    self.assertEqual(page.text("command-line"), " ".join(words))
                    if title_numbers and ordinals and not expected:
                        self.assertEqual(
                            page.text("sequence-notes"),
                            "Sequence 2 has no title number, and under -t the range names title numbers: "
                            "choose sequences that have one, or turn -t off.",
                        )
                chosen = [row[0] for row in self.sequence_rows(page) if row[1]]
                if ordinals:
                    first, last = map(int, ordinals.split(","))
                    self.assertEqual(chosen, [str(n) for n in range(first, last + 1)])
                else:
                    self.assertEqual(chosen, [])
                if titles:
                    # The range under -t picks the sequences clicked.
                    page.tick("rangepick-t")
                    page.run()
                    native = run_native("rangepick", [ordinals, "four.seq"], files={"four.seq": FOUR_SEQUENCES})
                    page.button("View 00reader.txt").click()
                    self.assertEqual(page.text("viewer-text"), marked(native["files"]["00reader.txt"]))
        page.tick("rangepick-t")
        page.screenshot("views-sequences-t")

    def test_the_list_is_read_again_only_when_its_file_changes(self):
        page = Page("views-listing")
        self.addCleanup(page.close)
        page.load(self.write("four.seq", FOUR_SEQUENCES), os.path.join(support.OPTIONS.examples, "club.txt"))
        self.list_sequences(page, "four.seq", 4)
        listings = lambda: page.driver.execute_script("return window.listings")
        self.assertEqual(listings(), ["four.seq"])

        # Steps, loads and removals that leave four.seq as it is.
        page.type("rangepick-range", "1,2")
        page.run()
        page.load(os.path.join(support.OPTIONS.examples, "workshop.txt"))
        page.button("Remove 0Xreader.txt").click()
        page.choose("program", "pagemark")
        page.choose("pagemark-stdin", "club.txt")
        page.type("stdout-name", "club.seq")
        page.run()
        page.choose("program", "rangepick")
        self.assertEqual(listings(), ["four.seq"])
        self.assertEqual(len(self.sequence_rows(page)), 4)

        # A step writes four.seq anew; then another file is listed, and four.seq again.
        page.choose("program", "pagemark")
        page.choose("pagemark-stdin", "club.txt")
        page.type("stdout-name", "four.seq")
        page.run()
        club = run_native("pagemark", stdin=example("club.txt"))["stdout"]
        count = len(run_native("rangepick", ["-l", "f"], files={"f": club})["stdout"].splitlines())
        self.assertNotEqual(count, 4)
        self.list_sequences(page, "four.seq", count)
        self.list_sequences(page, "club.txt", 1)
        self.list_sequences(page, "four.seq", count)
        self.assertEqual(listings(), ["four.seq", "four.seq", "club.txt", "four.seq"])

    def test_twocol_in_columns_only_where_each_line_splits_once(self):
        page = Page("views-columns")
        self.addCleanup(page.close)
        for number, (name, left, right, columns) in enumerate(
            [
                ("each line split once", b"Mon 1\nT 1\n", b"Tue 2\nT 2\n", [["Mon 1", "Tue 2"], ["T 1", "T 2"]]),
                ("a left line holds the join", b"A | B\nT 1\n", b"x\ny\n", None),
                ("a right line holds the join", b"a\nb\n", b"x | y\nz\n", None),
                ("CR LF, and a last line without its end", b"a\r\nb\r\n", b"1\r\n2\r", [["a", "1"], ["b", "2^M"]]),
            ],
            1,
        ):
            with self.subTest(name):
                names = ["left-%d.txt" % number, "right-%d.txt" % number]
                page.load(self.write(names[0], left), self.write(names[1], right))
                page.choose("program", "twocol")
                page.choose("twocol-left", names[0])
                page.choose("twocol-right", names[1])
                page.type("stdout-name", "")
                page.run()
                native = run_native("twocol", names, files=dict(zip(names, (left, right))))
                text_hidden, text, grid = page.driver.execute_script(
                    "const output = document.querySelector('#result-outputs .output');"
                    "const text = output.querySelector('pre'), grid = output.querySelector('.columns');"
                    "return [text.hidden, text.textContent, grid && [...grid.children].map((cell) => cell.textContent)]"
                )
                self.assertEqual(text, marked(native["stdout"]))
                # Columns in place of the text, or the text alone.
                self.assertEqual(text_hidden, columns is not None)
                self.assertEqual(grid, columns and [cell for pair in columns for cell in pair])
                refused = page.driver.find_elements(By.CSS_SELECTOR, "#result-outputs .columns-refused")
                self.assertEqual(len(refused), columns is None)
                if number == 2:
                    page.screenshot("views-columns-refused")


class Looks(unittest.TestCase):
    def test_keyboard_phone_width_and_dark(self):
        page = Page("looks")
        self.addCleanup(page.close)
        self.assertLess(page.ready_after, 1000)
        print("page ready %.0f ms after it began to open" % page.ready_after)
        page.load(os.path.join(support.OPTIONS.examples, "club.txt"),
                  os.path.join(support.OPTIONS.examples, "workshop.txt"))

        # Every control has a name a screen reader can say.
        unnamed = page.driver.execute_script(
            """
return [...document.querySelectorAll('input, select, button, textarea')].filter((control) =>
  !(control.labels && control.labels.length) && !control.getAttribute('aria-label') &&
  !control.getAttribute('aria-labelledby') && !control.textContent.trim()).map((c) => c.outerHTML);
"""
        )
        self.assertEqual(unnamed, [])

        # One step with the keyboard alone, from the file input on.
        page.driver.execute_script("document.getElementById('file-input').focus()")
        focused = lambda: page.driver.switch_to.active_element.get_attribute("id")
        press = lambda *keys: ActionChains(page.driver).send_keys(*keys).perform()
        for _ in range(40):
            if focused() == "program":
                break
            press(Keys.TAB)
        self.assertEqual(focused(), "program")
        press("pag")  # pagemark
        press(Keys.TAB)
        self.assertEqual(focused(), "pagemark-stdin")
        press("wor")  # workshop.txt
        press(Keys.TAB)
        self.assertEqual(focused(), "stdout-name")
        ActionChains(page.driver).key_down(Keys.CONTROL).send_keys("a").key_up(Keys.CONTROL).perform()
        press("workshop.seq", Keys.ENTER)
        page.wait(lambda: page.steps_done() == 1 and page.find("run-button").is_enabled())
        self.assertEqual(page.text("result-command"), "pagemark < workshop.txt > workshop.seq")
        self.assertEqual(page.text("result-status"), "Exit status 0")

        page.choose("program", "twocol")
        page.choose("twocol-left", "club.txt")
        page.choose("twocol-right", "workshop.txt")
        page.run()
        page.screenshot("looks-wide-light")

        driver = page.driver
        driver.execute_cdp_cmd(
            "Emulation.setDeviceMetricsOverride",
            {"width": 375, "height": 800, "deviceScaleFactor": 1, "mobile": True},
        )
        time.sleep(0.2)
        # Nothing reaches past the phone's width: a long line scrolls inside
        # its own box.
        self.assertLessEqual(driver.execute_script("return document.documentElement.scrollWidth"), 375)
        page.screenshot("looks-375-light")
        driver.execute_cdp_cmd(
            "Emulation.setEmulatedMedia", {"features": [{"name": "prefers-color-scheme", "value": "dark"}]}
        )
        time.sleep(0.2)
        background = driver.execute_script("return getComputedStyle(document.body).backgroundColor")
        self.assertEqual(background, "rgb(22, 22, 21)")
        page.screenshot("looks-375-dark")
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        time.sleep(0.2)
        page.screenshot("looks-wide-dark")


if __name__ == "__main__":
    support.main()

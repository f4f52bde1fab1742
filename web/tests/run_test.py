#!/usr/bin/env python3
"""sequenceSuite.run in the page against the native programs: the same
status, the same standard output and error, the same files, byte for byte.

usage: run_test.py --page HTML --native BIN --examples DIR --out DIR [TestClass...]
"""

import support
from support import Browser, crlf, digest, example, run_native

import unittest

# name, program, args, and optionally env, stdin, files, argv0.
def cases():
    sample = example("sample.seq")
    club = example("club.txt")
    workshop = example("workshop.txt")
    table = [
        ("callmorph partner", "callmorph", ["partner"], {}, sample, {}),
        ("callmorph partner, CR LF", "callmorph", ["partner"], {}, crlf(sample), {}),
        ("a misspelt keyword", "callmorph", ["partnr"], {}, sample, {}),
        ("rmpic by its name", "callmorph", [], {}, sample, {}, "rmpic"),
        ("rmpic by a path", "callmorph", [], {}, crlf(sample), {}, "/usr/local/bin/rmpic"),
        ("callmorph add1", "callmorph", ["add1"], {}, b"Figure 99", {}),
        ("callmorph on no input", "callmorph", ["add1"], {}, b"", {}),
        ("pagemark", "pagemark", [], {}, club, {}),
        ("pagemark, CR LF", "pagemark", [], {}, crlf(workshop), {}),
        ("pagemark with arguments", "pagemark", ["club.txt"], {}, club, {}),
        ("NUL bytes", "pagemark", [], {}, b"Mon 1\0\nT\0 1\n\n\0\n\nTue 2\nT 2\n", {}),
        ("NUL bytes in a title", "tallyup", ["f"], {}, b"", {"f": b"\nMon 1\n\0T 1\n"}),
        ("one byte, no newline", "tailclip", [], {}, b"x", {}),
        ("a long line", "tailclip", [], {}, b"y" * 1100 + b"\r\n" + b"z" * 80, {}),
        ("chainup", "chainup", ["a.seq", "b.seq"], {}, b"", {"a.seq": sample, "b.seq": crlf(sample)}),
        ("a missing file", "chainup", ["a.seq", "nothere", "a.seq"], {}, b"", {"a.seq": sample}),
        ("an empty file", "chainup", ["empty"], {}, b"", {"empty": b""}),
        ("tallyup", "tallyup", ["s.seq"], {}, b"", {"s.seq": sample}),
        (
            "tallyup's start and label",
            "tallyup",
            ["s.seq"],
            {"TALLYUP_START_NUMBER": "12", "TALLYUP_LABEL": "Club night"},
            b"",
            {"s.seq": crlf(sample)},
        ),
        ("tallyup, a missing file", "tallyup", ["nothere"], {}, b"", {}),
        ("tallyup, a folder", "tallyup", ["sub"], {}, b"", {"sub/x": b"x\n"}),
        ("rangepick 2,3", "rangepick", ["2,3", "s.seq"], {}, b"", {"s.seq": sample}),
        ("rangepick -t, CR LF", "rangepick", ["-t", "3,4", "s.seq"], {}, b"", {"s.seq": crlf(sample)}),
        ("rangepick in a sub-folder", "rangepick", ["M-1", "in/s.seq"], {}, b"", {"in/s.seq": sample}),
        ("a range past the end", "rangepick", ["7,9", "s.seq"], {}, b"", {"s.seq": sample}),
        ("a bad range", "rangepick", ["1,2,3", "s.seq"], {}, b"", {"s.seq": sample}),
        ("rangepick, an empty file", "rangepick", ["1,2", "empty"], {}, b"", {"empty": b""}),
        ("rangepick, a missing file", "rangepick", ["1,2", "nothere"], {}, b"", {}),
        ("rangepick -l, CR LF", "rangepick", ["-l", "s.seq"], {}, b"", {"s.seq": crlf(sample)}),
        ("rangepick -c", "rangepick", ["-qc", "2,M", "s.seq"], {}, b"", {"s.seq": sample}),
        ("rangepick from standard input", "rangepick", ["3,4", "-"], {}, crlf(sample), {}),
        ("standard input read on twice", "chainup", ["-", "a.seq", "-"], {}, crlf(sample), {"a.seq": sample}),
        ("QUIET_RANGEPICK", "rangepick", ["2,3", "s.seq"], {"QUIET_RANGEPICK": ""}, b"", {"s.seq": sample}),
        (
            "old reader files replaced",
            "rangepick",
            ["1", "s.seq"],
            {},
            b"",
            {"s.seq": sample, "00reader.txt": b"old\n", "0Xreader.txt": b"old\n"},
        ),
        (
            "probelist",
            "probelist",
            ["club.txt", "s.seq", "nothere", "dir/s.seq"],
            {},
            b"",
            {"club.txt": club, "s.seq": sample, "dir/s.seq": crlf(sample)},
        ),
        ("twocol", "twocol", ["a", "b"], {}, b"", {"a": club, "b": workshop}),
        ("twocol -a -w", "twocol", ["-a", "-w", "30", "a", "b"], {}, b"", {"a": club, "b": crlf(workshop)}),
        ("twocol, standard input on the right", "twocol", ["a", "-"], {}, crlf(workshop), {"a": club}),
        ("twocol, one name", "twocol", ["a"], {}, b"", {"a": club}),
        ("twocol, a missing file", "twocol", ["a", "nothere"], {}, b"", {"a": club}),
    ]
    for row in table:
        name, program, args, env, stdin, files = row[:6]
        yield name, dict(program=program, args=args, env=env, argv0=row[6] if len(row) > 6 else None), stdin, files


class InOnePage(unittest.TestCase):
    """Tests that share one open page."""

    @classmethod
    def setUpClass(cls):
        cls.browser = Browser()
        cls.browser.open()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()


class RunTable(InOnePage):
    def assertSameRun(self, page, native):
        self.assertEqual(page["status"], native["status"])
        self.assertEqual(page["stderr"], native["stderr"])
        self.assertEqual(page["stdout"], native["stdout"])
        self.assertEqual(sorted(page["files"]), sorted(native["files"]))
        for name in native["files"]:
            self.assertEqual(page["files"][name], native["files"][name], name)

    def test_cases_as_natively(self):
        for name, request, stdin, files in cases():
            with self.subTest(name):
                page_request = {key: value for key, value in request.items() if value is not None}
                page = self.browser.run(page_request, stdin=stdin, files=files)
                native = run_native(stdin=stdin, files=files, **request)
                self.assertSameRun(page, native)
                # The files the run made or changed are named as such.
                written = [path for path, data in native["files"].items() if files.get(path) != data]
                self.assertEqual(sorted(page["changed"]), sorted(written))

    def test_a_file_is_changed_when_any_byte_is(self):
        sample = example("sample.seq")
        request = {"program": "rangepick", "args": ["-q", "2,3", "s.seq"]}
        first = self.browser.run(request, files={"s.seq": sample})
        reader, rest = first["files"]["00reader.txt"], first["files"]["0Xreader.txt"]
        flipped = lambda data, at: data[:at] + bytes([data[at] ^ 1]) + data[at + 1 :]
        for name, given, changed in [
            ("the same bytes", reader, []),
            ("the first byte differs", flipped(reader, 0), ["00reader.txt"]),
            ("the last byte differs", flipped(reader, len(reader) - 1), ["00reader.txt"]),
            ("one byte shorter", reader[:-1], ["00reader.txt"]),
        ]:
            with self.subTest(name):
                files = {"s.seq": sample, "00reader.txt": given, "0Xreader.txt": rest}
                self.assertEqual(self.browser.run(request, files=files)["changed"], changed)

    def test_the_keyword_menu_offers_every_keyword(self):
        # The keywords are the words of callmorph's help that callmorph takes
        # as one; the menu offers each once, in one of its spellings (those
        # that differ only by "-" or a blank are one keyword).
        answer = self.browser.driver.execute_async_script(
            """
const done = arguments[0];
const text = (bytes) => new TextDecoder().decode(bytes);
(async () => {
  const help = text((await sequenceSuite.run({program: 'callmorph', args: ['--help']})).stdout);
  const words = new Set([...help.matchAll(/"([^"]+)"/g)].map((match) => match[1]));
  for (const word of help.split(/[^A-Za-z0-9-]+/)) if (word !== '' && !word.startsWith('-')) words.add(word);
  const keywords = [];
  for (const word of words) {
    const run = await sequenceSuite.run({program: 'callmorph', args: [word]});
    if (!text(run.stderr).includes('unknown keyword')) keywords.push(word);
  }
  const menu = [...document.querySelectorAll('#callmorph-keyword option')].map((option) => option.value);
  done({keywords, menu});
})().catch((error) => done({error: String(error)}));
"""
        )
        self.assertNotIn("error", answer)
        keywords, menu = answer["keywords"], answer["menu"]
        self.assertIn("partner", keywords)
        self.assertLessEqual(set(menu), set(keywords))
        one = lambda word: word.replace("-", "").replace(" ", "")
        self.assertEqual(sorted(menu), sorted({one(word) for word in keywords}))

    def test_a_file_of_50_mb(self):
        # The same 50 MB of sequences made on both sides, from the sample
        # with its titles numbered, and the results compared by digest.
        sample = example("sample.seq")
        size = 50 * 1000 * 1000
        script = """
const [sampleText, size, done] = arguments;
const sample = new TextEncoder().encode(sampleText);
const big = new Uint8Array(size);
for (let at = 0; at < size; at += sample.length) big.set(sample.subarray(0, size - at), at);
const hex = async (bytes) => [...new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))]
  .map((b) => b.toString(16).padStart(2, '0')).join('');
(async () => {
  const started = performance.now();
  const morph = await sequenceSuite.run({program: 'callmorph', args: ['partner'], stdin: big});
  const between = performance.now();
  const pick = await sequenceSuite.run({program: 'rangepick', args: ['-q', '2,M-1', 'big.seq'],
                                        files: {'big.seq': big}});
  const milliseconds = [between - started, performance.now() - between];
  const files = {};
  for (const [name, bytes] of Object.entries(pick.files)) files[name] = await hex(bytes);
  done({morph: [morph.status, await hex(morph.stdout), new TextDecoder().decode(morph.stderr)],
        pick: [pick.status, new TextDecoder().decode(pick.stderr), files], milliseconds});
})().catch((e) => done({error: String(e)}));
"""
        page = self.browser.driver.execute_async_script(script, sample.decode("ascii"), size)
        self.assertNotIn("error", page)
        print("50 MB in the page: callmorph partner %.0f ms, rangepick -q %.0f ms" % tuple(page["milliseconds"]))
        big = (sample * (size // len(sample) + 1))[:size]
        morph = run_native("callmorph", ["partner"], stdin=big)
        self.assertEqual(page["morph"], [morph["status"], digest(morph["stdout"]), morph["stderr"].decode()])
        pick = run_native("rangepick", ["-q", "2,M-1", "big.seq"], files={"big.seq": big})
        native_files = {name: digest(data) for name, data in pick["files"].items()}
        self.assertEqual(page["pick"], [pick["status"], pick["stderr"].decode(), native_files])

    def test_every_run_starts_afresh(self):
        first = self.browser.run(
            {"program": "rangepick", "args": ["2,3", "s.seq"], "env": {"QUIET_RANGEPICK": "1"}},
            files={"s.seq": example("sample.seq")},
        )
        self.assertEqual(sorted(first["files"]), ["00reader.txt", "0Xreader.txt", "s.seq"])
        self.assertEqual(first["stderr"], b"")
        # Neither the files nor the environment of the first run are seen.
        second = self.browser.run({"program": "rangepick", "args": ["2,3", "s.seq"]})
        self.assertEqual(second["files"], {})
        self.assertEqual(second["stderr"], run_native("rangepick", ["2,3", "s.seq"])["stderr"])

    def test_the_environment_is_exactly_the_one_given(self):
        # A worker of the page's own module and worker script reads the
        # environment an instance gets: the variables given, and none of
        # the runtime's own.
        script = """
const [env, names, done] = arguments;
const source = document.getElementById('worker-source').textContent + `
onmessage = async (event) => {
  const module = await createSuiteModule({suiteCompiled: compiled, suiteEnvironment: event.data.env,
                                          print() {}, printErr() {}});
  postMessage(event.data.names.map((name) =>
      module.ccall('getenv', 'number', ['string'], [name]) === 0
        ? null : module.ccall('getenv', 'string', ['string'], [name])));
};`;
const worker = new Worker(URL.createObjectURL(new Blob([source], {type: 'text/javascript'})));
worker.onmessage = (event) => {
  if (Array.isArray(event.data)) { worker.terminate(); done(event.data); }
};
worker.postMessage({env, names});
"""
        names = ["USER", "LOGNAME", "PATH", "PWD", "HOME", "LANG", "_", "TALLYUP_LABEL", "EMPTY"]
        env = {"TALLYUP_LABEL": "Club night", "HOME": "/home/caller", "EMPTY": ""}
        seen = self.browser.driver.execute_async_script(script, env, names)
        self.assertEqual(dict(zip(names, seen)), {name: env.get(name) for name in names})

    def test_bad_requests_are_refused(self):
        script = """
const [request, done] = arguments;
try {
  sequenceSuite.run(request).then(() => done('accepted'), (e) => done(e.name + ': ' + e.message));
} catch (e) { done('thrown: ' + e); }
"""
        for request, words in [
            ({"program": "sort"}, "program must be one of"),
            ({"program": "pagemark", "args": [1]}, "args must be an array of strings"),
            ({"program": "pagemark", "env": {"A=B": "c"}}, "env maps names"),
            ({"program": "pagemark", "files": {"/etc/passwd": []}}, "relative paths"),
            ({"program": "pagemark", "files": {"../x": []}}, "relative paths"),
            ({"program": "pagemark", "files": {"a//b": []}}, "relative paths"),
        ]:
            with self.subTest(request):
                answer = self.browser.driver.execute_async_script(script, request)
                self.assertTrue(answer.startswith("TypeError: "), answer)
                self.assertIn(words, answer)


# The page's worker with a fault put after its own script: the buffer that
# keeps standard output cannot grow past 1 MiB, as when the browser has no
# more memory to give the page.
OUTPUT_BUFFER_FAILS = """
const PageWorker = window.Worker;
window.Worker = function (address, options) {
  const source = document.getElementById('worker-source').textContent + `
const append = ByteSink.prototype.append;
ByteSink.prototype.append = function (chunk) {
  if (this.length + chunk.length > 1048576) throw new RangeError('Array buffer allocation failed');
  return append.call(this, chunk);
};`;
  return new PageWorker(URL.createObjectURL(new Blob([source], {type: 'text/javascript'})), options);
};
"""


class RunLimits(InOnePage):
    def run_in_page(self, body):
        return self.browser.driver.execute_async_script(
            "const done = arguments[0];"
            "const text = (bytes) => new TextDecoder().decode(bytes);"
            "(async () => {" + body + "})().catch((e) => done('failed: ' + e));"
        )

    def test_out_of_memory_is_reported_as_natively(self):
        # One line longer than the memory a run may take: the program's own
        # message, which a run that the browser stops never gives.
        answer = self.run_in_page(
            """
const line = new Uint8Array(48 * 1024 * 1024).fill(120);
const result = await sequenceSuite.run({program: 'pagemark', stdin: line,
                                        memoryLimit: 32 * 1024 * 1024});
const next = await sequenceSuite.run({program: 'pagemark', stdin: new TextEncoder().encode('a\\n')});
done([result.status, text(result.stderr), result.stdout.length, next.status, text(next.stdout)]);
"""
        )
        self.assertEqual(answer, [1, "pagemark: out of memory\n", 0, 0, "a\n"])

    def test_a_run_the_browser_stops_is_told_in_the_page_s_words(self):
        browser = Browser(before_page=(OUTPUT_BUFFER_FAILS,))
        self.addCleanup(browser.close)
        browser.open()
        big = b"\nMon 1\nHEADS SQUARE THRU 4\n\n" * 100000
        native = run_native("pagemark", stdin=big)
        stopped = browser.run({"program": "pagemark"}, stdin=big)
        self.assertEqual(stopped["status"], 1)
        self.assertEqual(stopped["stderr"], b"pagemark: stopped: the browser ran out of memory\n")
        # What was written before it stopped is kept.
        self.assertLessEqual(len(stopped["stdout"]), 1048576)
        self.assertTrue(native["stdout"].startswith(stopped["stdout"]))
        # The next run is whole.
        small = browser.run({"program": "pagemark"}, stdin=big[:1000])
        self.assertEqual(small["stdout"], run_native("pagemark", stdin=big[:1000])["stdout"])

    def test_a_run_past_its_time_is_stopped_and_the_next_runs(self):
        answer = self.run_in_page(
            """
const big = new Uint8Array(64 * 1024 * 1024).fill(10);
const started = performance.now();
const slow = sequenceSuite.run({program: 'callmorph', args: ['join'], stdin: big, timeLimit: 200});
const queued = sequenceSuite.run({program: 'callmorph', args: ['add1'],
                                  stdin: new TextEncoder().encode('Figure 99\\n')});
const a = await slow;
const waited = performance.now() - started;
const b = await queued;
done([a.status, text(a.stderr), waited < 5000, b.status, text(b.stdout), text(b.stderr)]);
"""
        )
        self.assertEqual(answer, [1, "callmorph: stopped after 0.2 seconds\n", True, 0, "Figure 100\n", ""])

    def test_runs_wait_their_turn(self):
        answer = self.run_in_page(
            """
const runs = [];
for (let n = 1; n <= 6; n++)
  runs.push(sequenceSuite.run({program: 'callmorph', args: ['add1'],
                               stdin: new TextEncoder().encode('n ' + n + '\\n')}));
done((await Promise.all(runs)).map((result) => text(result.stdout)));
"""
        )
        self.assertEqual(answer, ["n %d\n" % (n + 1) for n in range(1, 7)])


if __name__ == "__main__":
    support.main()

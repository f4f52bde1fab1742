"""What the page's tests share: their options, the native programs, and a
headless Chromium driven through WebDriver.

The browser is the machine's own (Debian's chromium and chromedriver);
nothing is downloaded. It starts with a fresh profile and with the
background services that would reach for the network turned off, so that
any request seen in its log comes from the page.
"""

import argparse
import base64
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

CHROMIUM = os.environ.get("SUITE_CHROMIUM", "/usr/bin/chromium")
CHROMEDRIVER = os.environ.get("SUITE_CHROMEDRIVER", "/usr/bin/chromedriver")


class Browser:
    """One headless Chromium with a page of the suite open in it."""

    def __init__(self, downloads=None, width=1200, height=900, before_page=(), flags=()):
        self.profile = tempfile.mkdtemp(prefix="suite-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in (
            "--headless=new",
            "--no-sandbox",
            "--disable-gpu",
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-quic",
            "--disable-extensions",
            "--disable-dev-shm-usage",
            "--user-data-dir=" + self.profile,
            "--window-size=%d,%d" % (width, height),
            *flags,
        ):
            options.add_argument(flag)
        options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.driver.set_script_timeout(600)
        # Scripts that run in every document before the page's own.
        for source in before_page:
            self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": source})
        self.downloads = downloads
        if downloads:
            os.makedirs(downloads, exist_ok=True)
            self.driver.execute_cdp_cmd(
                "Browser.setDownloadBehavior",
                {"behavior": "allow", "downloadPath": downloads, "eventsEnabled": True},
            )

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def open(self, html=None, fragment=""):
        html = html or OPTIONS.page
        self.driver.get("file://" + os.path.abspath(html) + fragment)
        # The page is ready once the worker has compiled the programs.
        return self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "window.sequenceSuite.ready.then(done, (e) => done('failed: ' + e.message));"
        )

    def find(self, element_id):
        return self.driver.find_element(By.ID, element_id)

    def wait(self, condition, timeout=120):
        return WebDriverWait(self.driver, timeout, poll_frequency=0.05).until(condition)

    def run(self, request, stdin=None, files=None):
        """sequenceSuite.run in the page; bytes travel as base64."""
        script = """
const [request, stdin, files, done] = arguments;
const decode = (text) => {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
};
const encode = (bytes) => {
  let text = '';
  for (let i = 0; i < bytes.length; i += 32768)
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
  return btoa(text);
};
if (stdin !== null) request.stdin = decode(stdin);
if (files !== null) {
  request.files = {};
  for (const [name, text] of Object.entries(files)) request.files[name] = decode(text);
}
sequenceSuite.run(request).then((result) => {
  const out = {status: result.status, stdout: encode(result.stdout), stderr: encode(result.stderr), files: {},
               changed: result.changed};
  for (const [name, bytes] of Object.entries(result.files)) out.files[name] = encode(bytes);
  done(out);
}, (error) => done({error: String(error)}));
"""
        encoded_files = None
        if files is not None:
            encoded_files = {name: base64.b64encode(data).decode() for name, data in files.items()}
        encoded_stdin = None if stdin is None else base64.b64encode(stdin).decode()
        result = self.driver.execute_async_script(script, request, encoded_stdin, encoded_files)
        if "error" in result:
            raise RuntimeError(result["error"])
        return {
            "status": result["status"],
            "stdout": base64.b64decode(result["stdout"]),
            "stderr": base64.b64decode(result["stderr"]),
            "files": {name: base64.b64decode(data) for name, data in result["files"].items()},
            "changed": result["changed"],
        }

    def requests(self):
        """Every address the browser asked for since the last call, from its
        performance log."""
        seen = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] in ("Network.requestWillBeSent", "Network.webSocketCreated"):
                seen.append(message["params"].get("request", message["params"]).get("url"))
        return seen

    def screenshot(self, path):
        """The whole page, beyond the window's height, as a PNG file."""
        metrics = self.driver.execute_cdp_cmd("Page.getLayoutMetrics", {})
        size = metrics["cssContentSize"]
        shot = self.driver.execute_cdp_cmd(
            "Page.captureScreenshot",
            {
                "format": "png",
                "captureBeyondViewport": True,
                "clip": {"x": 0, "y": 0, "width": size["width"], "height": size["height"], "scale": 1},
            },
        )
        with open(path, "wb") as out:
            out.write(base64.b64decode(shot["data"]))


def digest(data):
    return hashlib.sha256(data).hexdigest()


# ---- Options and the native programs ----

OPTIONS = None


def main():
    """Runs the test classes named on the command line (all when none is)."""
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True, help="the built sequence-suite.html")
    parser.add_argument("--native", required=True, help="the native programs' folder")
    parser.add_argument("--examples", required=True, help="the bundled example files")
    parser.add_argument("--out", required=True, help="a folder for screenshots and downloads")
    parser.add_argument("tests", nargs="*")
    OPTIONS, rest = parser.parse_known_args()
    for name in ("page", "native", "examples", "out"):
        setattr(OPTIONS, name, os.path.abspath(getattr(OPTIONS, name)))
    os.makedirs(OPTIONS.out, exist_ok=True)
    unittest.main(module="__main__", argv=[sys.argv[0], "-v"] + OPTIONS.tests + rest)


def example(name):
    with open(os.path.join(OPTIONS.examples, name), "rb") as f:
        return f.read()


def crlf(data):
    """The same text with every line ending in CR LF."""
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def folder_files(folder):
    """Every regular file below a folder, by relative path."""
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as f:
                    found[os.path.relpath(path, folder)] = f.read()
    return found


def place_files(folder, files):
    for name, data in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def run_native(program, args=(), env=None, stdin=b"", files=None, argv0=None, folder=None):
    """A native program run in a folder of its own holding `files`, with
    exactly the environment `env`; the same shape as sequenceSuite.run's
    result."""
    own = folder is None
    if own:
        folder = tempfile.mkdtemp(prefix="suite-native-")
    try:
        place_files(folder, files or {})
        done = subprocess.run(
            [argv0 or program] + list(args),
            executable=os.path.join(OPTIONS.native, program),
            input=stdin,
            capture_output=True,
            env=dict(env or {}),
            cwd=folder,
            timeout=300,
        )
        return {
            "status": done.returncode,
            "stdout": done.stdout,
            "stderr": done.stderr,
            "files": folder_files(folder),
        }
    finally:
        if own:
            shutil.rmtree(folder)

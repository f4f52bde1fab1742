// The page: what the person sees and does. It turns the controls into a
// program's arguments, environment and files, as a shell would, and the
// bytes that come back into views and downloads; every rule of the programs
// stays in the programs. Text from a file is only ever set as text, never
// as markup.
'use strict';

(function () {
  const suite = window.sequenceSuite;
  // The page holds every loaded file in memory, and each step hands the
  // worker a copy of them: a larger file is refused with a message.
  const LARGEST_FILE = 256 * 1024 * 1024;
  // An output is shown up to this many bytes; its download holds them all.
  const SHOWN_BYTES = 512 * 1024;
  const CONTROL_NAMES = {0: 'NUL', 9: 'tab', 12: 'form feed', 13: 'carriage return', 27: 'escape'};

  const $ = (id) => document.getElementById(id);

  // The loaded files, which are the working folder of every step: name to
  // {bytes, origin}.
  const files = new Map();
  // The steps run so far, or read from the address: {program, args, env,
  // stdin, stdout, status}; status is null for a step not run yet.
  let steps = [];
  // The files chosen, in order, for the programs that take several.
  const chosenFiles = {chainup: [], probelist: []};
  // The sequences chosen by clicking in the list, {first, last}, each as
  // {ordinal, titleNumber} from its row; the range is written from them
  // (ordinals, or title numbers under -t) whenever either changes. The
  // first of two clicks waits in rangeStart for the second.
  let chosen = null;
  let rangeStart = null;
  // The file whose sequences were last listed, {name, bytes}: the list is
  // read again only when the file chosen or its bytes change.
  let listed = null;
  let sequenceListRun = 0;
  let running = false;
  let defaultOutputName = '';

  // ---- Text and bytes ----

  function formatSize(bytes) {
    if (bytes < 1024) return bytes + (bytes === 1 ? ' byte' : ' bytes');
    const units = ['KiB', 'MiB', 'GiB'];
    let value = bytes;
    let unit = -1;
    do {
      value /= 1024;
      unit++;
    } while (value >= 1024 && unit < units.length - 1);
    return (value < 10 ? value.toFixed(1) : Math.round(value)) + ' ' + units[unit];
  }

  function decodeText(bytes) {
    return new TextDecoder('utf-8').decode(bytes);
  }

  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  }

  // A control byte as a mark in caret notation (^L for a form feed, ^M for a
  // carriage return, ^@ for NUL), set apart from the text around it.
  function markFor(code) {
    const mark = document.createElement('span');
    mark.className = 'mark';
    mark.textContent = code === 127 ? '^?' : '^' + String.fromCharCode(code + 64);
    mark.title = CONTROL_NAMES[code] || 'control character ' + code;
    return mark;
  }

  // Appends text to an element, control characters other than the tab and
  // the newline made visible as marks.
  function appendMarked(element, text) {
    let start = 0;
    for (let i = 0; i < text.length; i++) {
      const code = text.charCodeAt(i);
      if ((code < 32 && code !== 9 && code !== 10) || code === 127) {
        if (i > start) element.append(text.slice(start, i));
        element.append(markFor(code));
        start = i + 1;
      }
    }
    if (start < text.length) element.append(text.slice(start));
  }

  // Shows bytes as text in an element, up to SHOWN_BYTES of them; says in
  // `more` how much is left out.
  function showBytes(element, bytes, more) {
    element.replaceChildren();
    appendMarked(element, decodeText(bytes.subarray(0, SHOWN_BYTES)));
    if (more) {
      more.hidden = bytes.length <= SHOWN_BYTES;
      more.textContent =
        'Showing the first ' + formatSize(SHOWN_BYTES) + ' of ' + formatSize(bytes.length) +
        '; the download holds every byte.';
    }
  }

  // Text seldom holds NUL bytes or many other control bytes; pictures,
  // sounds and programs do.
  function looksLikeText(bytes, type) {
    if (/^(image|audio|video|font)\//.test(type)) return false;
    const head = bytes.subarray(0, 65536);
    let controls = 0;
    for (const byte of head) {
      if (byte === 0) return false;
      if (byte < 32 && byte !== 9 && byte !== 10 && byte !== 12 && byte !== 13) controls++;
    }
    return controls * 100 <= head.length;
  }

  // A word as a POSIX shell reads it back unchanged.
  function shellWord(word) {
    if (/^[A-Za-z0-9_.,/:=+@%^-]+$/.test(word)) return word;
    return "'" + word.replace(/'/g, "'\\''") + "'";
  }

  function showNotes(id, lines, problem) {
    const notes = $(id);
    notes.textContent = lines.filter((line) => line).join('\n');
    notes.classList.toggle('problem', Boolean(problem));
  }

  // ---- Files ----

  // "club.txt" gives "club-2.txt", then "club-3.txt", ...
  function freeName(name) {
    const dot = name.lastIndexOf('.');
    const stem = dot > 0 ? name.slice(0, dot) : name;
    const extension = dot > 0 ? name.slice(dot) : '';
    for (let n = 2; ; n++) {
      const candidate = stem + '-' + n + extension;
      if (!files.has(candidate)) return candidate;
    }
  }

  async function loadFile(file) {
    if (file.size > LARGEST_FILE)
      return {
        problem: true,
        text:
          file.name + ' is too large for the page (' + formatSize(file.size) + '; at most ' +
          formatSize(LARGEST_FILE) + '). The programs at a prompt take files of any size.',
      };
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      return {
        problem: true,
        text:
          file.name + ' could not be read (' + (error.message || error.name) +
          '). A folder cannot be loaded: choose the files in it.',
      };
    }
    const existing = files.get(file.name);
    if (existing && sameBytes(existing.bytes, bytes))
      return {text: file.name + ' is loaded already, with the same content.'};
    const name = existing ? freeName(file.name) : file.name;
    files.set(name, {bytes, origin: 'loaded'});
    const lines = [];
    if (existing)
      lines.push(
        'A different file named ' + file.name + ' is loaded already: this one is loaded as ' + name + '.'
      );
    else lines.push('Loaded ' + name + ' (' + formatSize(bytes.length) + ').');
    const text = looksLikeText(bytes, file.type);
    if (!text)
      lines.push(
        name + ' does not look like a text file. It is loaded as it is; the programs read its bytes as text.'
      );
    return {text: lines.join('\n'), problem: !text};
  }

  async function chooseFiles(chosen, notes = []) {
    let problem = notes.length > 0;
    if (chosen.length === 0 && notes.length === 0) notes.push('No file was chosen.');
    for (const file of chosen) {
      const note = await loadFile(file);
      notes.push(note.text);
      problem = problem || Boolean(note.problem);
    }
    showNotes('file-notes', notes, problem);
    refreshFiles();
  }

  // Dropped items: files are loaded; a folder is named and left out.
  function dropFiles(event) {
    event.preventDefault();
    $('drop-zone').classList.remove('dragging');
    const chosen = [];
    const notes = [];
    const items = event.dataTransfer.items;
    if (items) {
      for (const item of items) {
        if (item.kind !== 'file') continue;
        const entry = item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
        if (entry && entry.isDirectory) {
          notes.push(entry.name + ' is a folder: drop or choose the files in it instead.');
          continue;
        }
        const file = item.getAsFile();
        if (file) chosen.push(file);
      }
    } else {
      chosen.push(...event.dataTransfer.files);
    }
    chooseFiles(chosen, notes);
  }

  function downloadBytes(name, bytes) {
    const address = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    const link = document.createElement('a');
    link.href = address;
    link.download = name.split('/').pop();
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(address), 60000);
  }

  function makeButton(text, label, action, className) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = text;
    if (label) button.setAttribute('aria-label', label);
    if (className) button.className = className;
    button.addEventListener('click', action);
    return button;
  }

  function viewFile(name) {
    const file = files.get(name);
    if (!file) return;
    $('viewer').hidden = false;
    $('viewer-heading').textContent = name;
    showBytes($('viewer-text'), file.bytes, $('viewer-more'));
    $('viewer-text').focus();
  }

  function removeFile(name) {
    files.delete(name);
    if ($('viewer-heading').textContent === name) $('viewer').hidden = true;
    showNotes('file-notes', ['Removed ' + name + '.']);
    refreshFiles();
  }

  function refreshFiles() {
    const rows = $('file-rows');
    rows.replaceChildren();
    const names = [...files.keys()].sort();
    for (const name of names) {
      const file = files.get(name);
      const row = rows.insertRow();
      const nameCell = row.insertCell();
      nameCell.className = 'name';
      nameCell.textContent = name;
      const sizeCell = row.insertCell();
      sizeCell.className = 'number';
      sizeCell.textContent = formatSize(file.bytes.length);
      const originCell = row.insertCell();
      originCell.className = 'origin';
      originCell.textContent = file.origin;
      const actions = row.insertCell();
      actions.className = 'actions';
      actions.append(
        makeButton('View', 'View ' + name, () => viewFile(name), 'quiet'),
        ' ',
        makeButton('Download', 'Download ' + name, () => downloadBytes(name, file.bytes), 'quiet'),
        ' ',
        makeButton('Remove', 'Remove ' + name, () => removeFile(name), 'quiet')
      );
    }
    $('file-table').hidden = names.length === 0;
    $('no-files').hidden = names.length > 0;
    refreshFileChoices(names);
  }

  // Every file menu lists the loaded files; a choice that is still loaded
  // stays chosen.
  function refreshFileChoices(names) {
    for (const select of document.querySelectorAll('select.file-choice')) {
      const previous = select.value;
      select.replaceChildren(new Option('(choose a file)', ''));
      for (const name of names) select.append(new Option(name, name));
      select.value = names.includes(previous) ? previous : '';
    }
    listSequences();
    showCommandLine();
  }

  function showChosenFiles(list) {
    const element = $(list + '-chosen');
    element.replaceChildren();
    chosenFiles[list].forEach((name, index) => {
      const item = document.createElement('li');
      const label = document.createElement('span');
      label.textContent = name;
      item.append(label);
      if (index > 0)
        item.append(
          makeButton('Up', 'Move ' + name + ' up', () => {
            const names = chosenFiles[list];
            [names[index - 1], names[index]] = [names[index], names[index - 1]];
            showChosenFiles(list);
          }, 'quiet'),
          ' '
        );
      item.append(
        makeButton('Remove', 'Remove ' + name + ' from the list', () => {
          chosenFiles[list].splice(index, 1);
          showChosenFiles(list);
        }, 'quiet')
      );
      element.append(item);
    });
    showCommandLine();
  }

  function addChosenFile(list) {
    const name = $(list + '-add').value;
    if (!name) {
      showNotes('step-notes', ['Choose a file to add first.'], true);
      $(list + '-add').focus();
      return;
    }
    chosenFiles[list].push(name);
    showChosenFiles(list);
  }

  // ---- The step in the form ----

  // The step the controls describe. A value still missing stands in the
  // command line as a word in capitals, with a problem that keeps the step
  // from running.
  function readStep() {
    const program = $('program').value;
    const step = {program, args: [], env: {}, stdin: null, stdout: null};
    const problems = [];
    const need = (id, placeholder, text) => {
      const value = $(id).value;
      if (value.trim() === '') {
        problems.push({text, control: id});
        return placeholder;
      }
      return value;
    };
    const option = (id) => $(id).checked;
    switch (program) {
      case 'rangepick': {
        const letters = ['t', 'q', 'c'].filter((letter) => option('rangepick-' + letter)).join('');
        if (letters) step.args.push('-' + letters);
        step.args.push(need('rangepick-range', 'RANGE', 'Type a range, or click sequences in the list.'));
        step.args.push(need('rangepick-file', 'FILE', 'Choose the file to cut.'));
        break;
      }
      case 'callmorph':
        step.args.push($('callmorph-keyword').value);
        step.stdin = need('callmorph-stdin', 'FILE', 'Choose the file for standard input.');
        break;
      case 'tallyup': {
        const start = $('tallyup-start').value;
        const label = $('tallyup-label').value;
        if (start !== '') step.env.TALLYUP_START_NUMBER = start;
        if (label !== '') step.env.TALLYUP_LABEL = label;
        step.args.push(need('tallyup-file', 'FILE', 'Choose the file to renumber.'));
        break;
      }
      case 'pagemark':
      case 'tailclip':
        step.stdin = need(program + '-stdin', 'FILE', 'Choose the file for standard input.');
        break;
      case 'chainup':
      case 'probelist':
        if (chosenFiles[program].length === 0) {
          problems.push({text: 'Add at least one file.', control: program + '-add'});
          step.args.push('FILE...');
        }
        step.args.push(...chosenFiles[program]);
        break;
      case 'twocol': {
        if (option('twocol-a')) step.args.push('-a');
        const width = $('twocol-w').value;
        if (width.trim() !== '') step.args.push('-w', width);
        step.args.push(need('twocol-left', 'LEFT', 'Choose the left file.'));
        step.args.push(need('twocol-right', 'RIGHT', 'Choose the right file.'));
        break;
      }
    }
    const output = $('stdout-name').value.trim();
    if (output !== '') {
      if (output.includes('/') || output === '.' || output === '..')
        problems.push({text: 'A file name to save to holds no "/".', control: 'stdout-name'});
      else step.stdout = output;
    }
    return {step, problems};
  }

  function commandLine(step) {
    const words = Object.entries(step.env).map(([name, value]) => name + '=' + shellWord(value));
    words.push(step.program, ...step.args.map(shellWord));
    if (step.stdin !== null) words.push('<', shellWord(step.stdin));
    if (step.stdout !== null) words.push('>', shellWord(step.stdout));
    return words.join(' ');
  }

  function showCommandLine() {
    $('command-line').textContent = commandLine(readStep().step);
  }

  // The page offers a name for standard output that no loaded file has, so
  // that a step does not overwrite a file unless the person asks it to. A
  // name the person typed stays until the step has run.
  function offerOutputName(afterRun) {
    const program = $('program').value;
    const output = $('stdout-name');
    let offered = '';
    if (program !== 'rangepick') {
      offered = program + '.out';
      if (files.has(offered)) offered = freeName(offered);
    }
    if (afterRun || output.value === defaultOutputName) output.value = offered;
    defaultOutputName = offered;
  }

  function chooseProgram() {
    const program = $('program').value;
    for (const fieldset of document.querySelectorAll('fieldset[data-program]'))
      fieldset.hidden = fieldset.dataset.program !== program;
    offerOutputName(false);
    showNotes('step-notes', []);
    if (program === 'rangepick') listSequences();
    showCommandLine();
  }

  // ---- Running ----

  function filesForRun() {
    const given = {};
    for (const [name, file] of files) given[name] = file.bytes;
    return given;
  }

  // Runs one step on the loaded files: what the step writes to standard
  // output is saved under its name, and every file the program wrote or
  // changed is loaded in place of the old one, as in a folder at a prompt.
  async function runStep(step, number) {
    if (step.stdin !== null && !files.has(step.stdin)) {
      return {
        skipped: true,
        problem: 'Standard input ' + step.stdin + ' is not loaded: step ' + number + ' did not run.',
      };
    }
    const result = await suite.run({
      program: step.program,
      args: step.args,
      env: step.env,
      stdin: step.stdin === null ? new Uint8Array(0) : files.get(step.stdin).bytes,
      files: filesForRun(),
    });
    // The worker, which holds the files the step started from, names those
    // that the step made or changed.
    const written = result.changed;
    for (const name of written) files.set(name, {bytes: result.files[name], origin: 'step ' + number});
    if (step.stdout !== null) files.set(step.stdout, {bytes: result.stdout, origin: 'step ' + number});
    refreshFiles();
    return {result, written};
  }

  // An output: its text, and its bytes to download under its name (an
  // empty standard output that is not saved has nothing to download).
  function outputSection(title, name, bytes, columns, saved = true) {
    const section = document.createElement('section');
    section.className = 'output';
    const heading = document.createElement('h3');
    heading.textContent = title;
    const buttons = document.createElement('div');
    buttons.className = 'output-buttons';
    if (bytes.length > 0 || saved)
      buttons.append(makeButton('Download ' + name, null, () => downloadBytes(name, bytes)));
    const text = document.createElement('pre');
    text.className = 'bytes';
    text.tabIndex = 0;
    text.setAttribute('aria-label', title);
    const more = document.createElement('p');
    more.className = 'hint';
    showBytes(text, bytes, more);
    section.append(heading, buttons, text, more);
    const grid = columns ? showColumns(bytes) : null;
    if (grid) {
      grid.setAttribute('aria-label', title + ', in two columns');
      text.hidden = true;
      const toggle = makeButton('Show as text', null, () => {
        const asText = text.hidden;
        text.hidden = !asText;
        grid.hidden = asText;
        toggle.textContent = asText ? 'Show in two columns' : 'Show as text';
      });
      buttons.append(toggle);
      section.insertBefore(grid, more);
    } else if (columns && bytes.length > 0) {
      const why = document.createElement('p');
      why.className = 'hint columns-refused';
      why.textContent =
        'Shown as text, not in two columns: a line that holds " | " more than once, or not at all, ' +
        'does not tell where its two sides meet.';
      section.insertBefore(why, more);
    }
    return section;
  }

  // twocol's lines in two columns as wide as their longest text, split at
  // the " | " that joins the two sides. Only when every line shown holds
  // exactly one can that place be told (either side's text may hold " | "
  // too): otherwise there are no columns (null), only the text.
  function showColumns(bytes) {
    const lines = decodeText(bytes.subarray(0, SHOWN_BYTES)).split('\n');
    // After the last newline: nothing, a last line without a line end, or
    // the part of a line that the view leaves out.
    const last = lines.pop();
    const sides = lines.map((line) => (line.endsWith('\r') ? line.slice(0, -1) : line).split(' | '));
    if (last !== '' && bytes.length <= SHOWN_BYTES) sides.push(last.split(' | '));
    if (sides.length === 0 || sides.some((pair) => pair.length !== 2)) return null;
    const grid = document.createElement('div');
    grid.className = 'columns';
    grid.tabIndex = 0;
    for (const pair of sides) {
      const left = document.createElement('div');
      left.className = 'left';
      const right = document.createElement('div');
      right.className = 'right';
      appendMarked(left, pair[0]);
      appendMarked(right, pair[1]);
      grid.append(left, right);
    }
    return grid;
  }

  function showResult(step, outcome) {
    $('result-empty').hidden = true;
    $('result-body').hidden = false;
    $('result-command').textContent = commandLine(step);
    const status = $('result-status');
    const outputs = $('result-outputs');
    outputs.replaceChildren();
    if (outcome.skipped) {
      status.textContent = outcome.problem;
      status.className = 'status-bad';
      $('result-messages').replaceChildren();
      return;
    }
    const {result, written} = outcome;
    status.textContent = 'Exit status ' + result.status;
    status.className = result.status === 0 ? 'status-good' : 'status-bad';
    showBytes($('result-messages'), result.stderr);
    const stdoutName = step.stdout || step.program + '-output.txt';
    const title = step.stdout ? 'Standard output, saved as ' + step.stdout : 'Standard output';
    outputs.append(
      outputSection(title, stdoutName, result.stdout, step.program === 'twocol', step.stdout !== null)
    );
    for (const name of written)
      outputs.append(outputSection(name + ', written by this step', name, files.get(name).bytes, false));
  }

  function setRunning(on, text) {
    running = on;
    $('run-button').disabled = on;
    $('replay-button').disabled = on;
    if (text !== undefined) showNotes('step-notes', [text]);
  }

  async function runForm(event) {
    event.preventDefault();
    if (running) return;
    const {step, problems} = readStep();
    if (files.size === 0) {
      showNotes('step-notes', ['Load a file first: choose or drop one above.'], true);
      $('file-input').focus();
      return;
    }
    if (problems.length > 0) {
      showNotes('step-notes', problems.map((problem) => problem.text), true);
      $(problems[0].control).focus();
      return;
    }
    setRunning(true, 'Running ' + step.program + '…');
    const number = steps.length + 1;
    try {
      const outcome = await runStep(step, number);
      showResult(step, outcome);
      steps.push({...step, status: outcome.skipped ? null : outcome.result.status});
      showSteps();
      writeAddress();
      showNotes('step-notes', ['Step ' + number + ' ran: ' + commandLine(step)]);
      offerOutputName(true);
      showCommandLine();
    } catch (error) {
      showNotes('step-notes', ['The step could not run: ' + error.message], true);
    } finally {
      setRunning(false);
    }
    $('result-heading').scrollIntoView({block: 'start'});
  }

  // ---- Steps and the address ----

  function showSteps() {
    $('steps-empty').hidden = steps.length > 0;
    $('steps-body').hidden = steps.length === 0;
    const list = $('step-list');
    list.replaceChildren();
    for (const step of steps) {
      const item = document.createElement('li');
      const code = document.createElement('code');
      code.textContent = commandLine(step);
      item.append(code, step.status === null ? ' (not run yet)' : ' (exit status ' + step.status + ')');
      list.append(item);
    }
    $('pipeline').textContent = steps.map(commandLine).join('\n');
  }

  function writeAddress() {
    const kept = steps.map(({program, args, env, stdin, stdout}) => ({program, args, env, stdin, stdout}));
    const hash = kept.length ? '#steps=' + encodeURIComponent(JSON.stringify(kept)) : '';
    try {
      history.replaceState(null, '', location.pathname + location.search + hash);
    } catch (error) {
      location.replace(hash || '#');
    }
  }

  function isStep(step) {
    // A loaded file's name: no folder, no "/".
    const isName = (value) =>
      value === null ||
      (typeof value === 'string' && value !== '' && value !== '.' && value !== '..' && !value.includes('/'));
    return (
      step !== null &&
      typeof step === 'object' &&
      suite.programs.includes(step.program) &&
      Array.isArray(step.args) &&
      step.args.every((arg) => typeof arg === 'string') &&
      step.env !== null &&
      typeof step.env === 'object' &&
      Object.values(step.env).every((value) => typeof value === 'string') &&
      isName(step.stdin) &&
      isName(step.stdout)
    );
  }

  function readAddress() {
    const match = /^#steps=(.*)$/.exec(location.hash);
    if (!match) return;
    let read;
    try {
      read = JSON.parse(decodeURIComponent(match[1]));
    } catch (error) {
      read = null;
    }
    if (!Array.isArray(read) || !read.every(isStep)) {
      showNotes('replay-notes', ['The address holds steps that this page cannot read.'], true);
      return;
    }
    steps = read.map((step) => ({
      program: step.program,
      args: step.args,
      env: step.env,
      stdin: step.stdin,
      stdout: step.stdout,
      status: null,
    }));
    showSteps();
    showNotes('replay-notes', [
      'The address holds ' + steps.length + (steps.length === 1 ? ' step' : ' steps') +
        '. Load the files they start from, then choose "Run the steps again".',
    ]);
  }

  async function replaySteps() {
    if (running) return;
    if (files.size === 0) {
      showNotes('replay-notes', ['Load the files the steps start from first.'], true);
      $('file-input').focus();
      return;
    }
    setRunning(true);
    const notes = [];
    let last = null;
    try {
      for (let i = 0; i < steps.length; i++) {
        showNotes('replay-notes', ['Running step ' + (i + 1) + ' of ' + steps.length + '…']);
        const outcome = await runStep(steps[i], i + 1);
        steps[i].status = outcome.skipped ? null : outcome.result.status;
        if (outcome.skipped) notes.push(outcome.problem);
        last = {step: steps[i], outcome};
      }
      notes.unshift('Ran ' + steps.length + (steps.length === 1 ? ' step.' : ' steps.'));
      showNotes('replay-notes', notes, notes.length > 1);
    } catch (error) {
      showNotes('replay-notes', ['The steps could not run: ' + error.message], true);
    } finally {
      setRunning(false);
    }
    showSteps();
    if (last) showResult(last.step, last.outcome);
  }

  function clearSteps() {
    steps = [];
    showSteps();
    writeAddress();
    showNotes('replay-notes', []);
  }

  // ---- The list of sequences ----

  // The sequences of the file chosen for rangepick, as `rangepick -l` lists
  // them: ordinal, title number, date line and title line, a tab apart.
  // The list is read again only when another file is chosen or the chosen
  // file's bytes change; a new list drops the sequences chosen in the old.
  async function listSequences() {
    if ($('program').value !== 'rangepick') return;
    const name = $('rangepick-file').value;
    const bytes = files.has(name) ? files.get(name).bytes : null;
    if (listed !== null && listed.name === name && listed.bytes === bytes) return;
    listed = {name, bytes};
    const run = ++sequenceListRun;
    const table = $('sequence-table');
    const rows = $('sequence-rows');
    chosen = null;
    rangeStart = null;
    rows.replaceChildren();
    table.hidden = true;
    if (bytes === null) {
      showNotes('sequence-notes', ['Choose a file to see its sequences.']);
      return;
    }
    showNotes('sequence-notes', ['Reading the sequences of ' + name + '…']);
    const result = await suite.run({program: 'rangepick', args: ['-l', name], files: {[name]: bytes}});
    if (run !== sequenceListRun) return;
    if (result.status !== 0) {
      showNotes('sequence-notes', [decodeText(result.stderr)], true);
      return;
    }
    const lines = decodeText(result.stdout).split('\n');
    if (lines[lines.length - 1] === '') lines.pop();
    for (const line of lines) {
      const fields = (line.endsWith('\r') ? line.slice(0, -1) : line).split('\t');
      const [ordinal, titleNumber = '', dateLine = '', ...title] = fields;
      const row = rows.insertRow();
      row.dataset.ordinal = ordinal;
      row.dataset.titleNumber = titleNumber;
      row.insertCell().append(
        makeButton(ordinal, 'Choose sequence ' + ordinal, () => chooseSequence(row), 'quiet')
      );
      appendMarked(row.insertCell(), titleNumber);
      appendMarked(row.insertCell(), dateLine);
      appendMarked(row.insertCell(), title.join('\t'));
    }
    table.hidden = lines.length === 0;
    if (lines.length === 0) showNotes('sequence-notes', [name + ' holds no sequence.']);
    else showNotes('sequence-notes', listNotes());
    markSequences();
  }

  function byTitle() {
    return $('rangepick-t').checked;
  }

  // "sequence 4 has", "sequences 2 and 4 have", "sequences 1, 2, 3, 5, 8
  // and 13 more have".
  function sequencesHave(ordinals) {
    if (ordinals.length === 1) return 'sequence ' + ordinals[0] + ' has';
    const named = ordinals.slice(0, 5);
    const rest = ordinals.length - named.length;
    const last = rest > 0 ? rest + ' more' : named.pop();
    return 'sequences ' + named.join(', ') + ' and ' + last + ' have';
  }

  function capitalized(text) {
    return text.charAt(0).toUpperCase() + text.slice(1);
  }

  // How to choose, and under -t which sequences cannot be chosen.
  function listNotes() {
    const notes = [
      'Click a sequence to choose it; click a second one to choose every sequence from the first to the second.',
    ];
    if (byTitle()) {
      const untitled = [...$('sequence-rows').rows]
        .filter((row) => row.dataset.titleNumber === '')
        .map((row) => row.dataset.ordinal);
      if (untitled.length > 0)
        notes.push(
          'Under -t the range names title numbers: ' + sequencesHave(untitled) +
            ' none, so ' + (untitled.length === 1 ? 'it' : 'they') + ' cannot be chosen.'
        );
    }
    return notes;
  }

  // A click chooses the sequence of its row; a second click chooses every
  // sequence from the one to the other. Under -t a sequence without a title
  // number cannot be named by the range, so it cannot be chosen.
  function chooseSequence(row) {
    const sequence = {ordinal: row.dataset.ordinal, titleNumber: row.dataset.titleNumber};
    if (byTitle() && sequence.titleNumber === '') {
      showNotes(
        'sequence-notes',
        [
          capitalized(sequencesHave([sequence.ordinal])) +
            ' no title number, and under -t the range names title numbers: it cannot be chosen unless -t is off.',
        ],
        true
      );
      return;
    }
    if (rangeStart === null) {
      chosen = {first: sequence, last: sequence};
      rangeStart = sequence;
    } else {
      const [first, last] = [rangeStart, sequence].sort((a, b) =>
        BigInt(a.ordinal) < BigInt(b.ordinal) ? -1 : 1
      );
      chosen = {first, last};
      rangeStart = null;
    }
    writeRange();
  }

  function chosenNote() {
    const {first, last} = chosen;
    if (rangeStart !== null)
      return 'Sequence ' + first.ordinal + ' chosen; click another to choose every sequence from one to the other.';
    if (first.ordinal === last.ordinal) return 'Sequence ' + first.ordinal + ' chosen.';
    return 'Sequences ' + first.ordinal + ' to ' + last.ordinal + ' chosen.';
  }

  // The range of the sequences chosen: their ordinals, or under -t their
  // title numbers. Under -t a sequence chosen without one makes no range,
  // and the field is left empty.
  function writeRange() {
    if (chosen === null) return;
    const {first, last} = chosen;
    const field = $('rangepick-range');
    if (!byTitle()) {
      field.value = first.ordinal + ',' + last.ordinal;
      showNotes('sequence-notes', [chosenNote()]);
    } else {
      const untitled = [first, last].filter((sequence) => sequence.titleNumber === '');
      if (untitled.length === 0) {
        field.value = first.titleNumber + ',' + last.titleNumber;
        showNotes('sequence-notes', [chosenNote()]);
      } else {
        field.value = '';
        const ordinals = [...new Set(untitled.map((sequence) => sequence.ordinal))];
        showNotes(
          'sequence-notes',
          [
            capitalized(sequencesHave(ordinals)) +
              ' no title number, and under -t the range names title numbers: choose sequences that have one, or turn -t off.',
          ],
          true
        );
      }
    }
    markSequences();
    showCommandLine();
  }

  // Turning -t on or off writes the range of the sequences chosen anew.
  function switchTitleNumbers() {
    if (chosen !== null) writeRange();
    else if ($('sequence-rows').rows.length > 0) showNotes('sequence-notes', listNotes());
    markSequences();
  }

  // Marks the sequences chosen, and under -t those that cannot be.
  function markSequences() {
    const t = byTitle();
    for (const row of $('sequence-rows').rows) {
      const ordinal = BigInt(row.dataset.ordinal);
      const inRange =
        chosen !== null && ordinal >= BigInt(chosen.first.ordinal) && ordinal <= BigInt(chosen.last.ordinal);
      row.classList.toggle('in-range', inRange);
      const button = row.querySelector('button');
      button.setAttribute('aria-pressed', String(inRange));
      button.setAttribute('aria-disabled', String(t && row.dataset.titleNumber === ''));
    }
  }

  // ---- Wiring ----

  function start() {
    $('file-input').addEventListener('change', (event) => {
      chooseFiles([...event.target.files]);
      event.target.value = '';
    });
    const zone = $('drop-zone');
    zone.addEventListener('dragover', (event) => {
      event.preventDefault();
      zone.classList.add('dragging');
    });
    zone.addEventListener('dragleave', () => zone.classList.remove('dragging'));
    zone.addEventListener('drop', dropFiles);
    // A file dropped beside the box is not opened by the browser in place
    // of the page.
    window.addEventListener('dragover', (event) => event.preventDefault());
    window.addEventListener('drop', (event) => event.preventDefault());

    $('viewer-close').addEventListener('click', () => {
      $('viewer').hidden = true;
    });
    $('program').addEventListener('change', chooseProgram);
    $('rangepick-file').addEventListener('change', listSequences);
    $('rangepick-t').addEventListener('change', switchTitleNumbers);
    // A range typed by hand replaces the sequences chosen.
    $('rangepick-range').addEventListener('input', () => {
      chosen = null;
      rangeStart = null;
      markSequences();
    });
    for (const button of document.querySelectorAll('button.add-file'))
      button.addEventListener('click', () => addChosenFile(button.dataset.list));
    const form = $('step-form');
    form.addEventListener('input', showCommandLine);
    form.addEventListener('change', showCommandLine);
    form.addEventListener('submit', runForm);
    $('replay-button').addEventListener('click', replaySteps);
    $('clear-steps').addEventListener('click', clearSteps);

    suite.ready.then(
      (milliseconds) => {
        $('readiness').textContent = 'Ready: every program runs in this page, offline.';
        document.documentElement.dataset.readyAfter = String(Math.round(milliseconds));
      },
      (error) => {
        // A browser without WebAssembly, or without its vector instructions,
        // cannot compile the programs: say which browsers can.
        $('readiness').textContent =
          capitalized(error.message) +
          '. This page needs a browser that runs WebAssembly with SIMD: ' +
          'Chrome or Edge 91, Firefox 89, Safari 16.4, or later.';
        $('readiness').classList.add('notes', 'problem');
      }
    );

    refreshFiles();
    chooseProgram();
    readAddress();
  }

  start();
})();

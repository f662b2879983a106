#!/usr/bin/env python3
"""The manual page and the shells' completions keep up with the program: every
command and option its help names is in the manual page, bash's, zsh's and
fish's completions offer exactly convert's options, and for the options that
take a word, the three shells complete and the manual page's entry names
exactly the words the program takes."""
import re
import shutil
import subprocess
import sys

program, packaging = sys.argv[1], sys.argv[2]
OPTION = r"(?<![\w-])--[a-z][a-z-]*"


def help_text(*words):
    return subprocess.run([program, *words, "--help"], capture_output=True, text=True, check=True).stdout


def names(text, wanted):
    """The names in wanted that text holds as whole words."""
    return {w for w in wanted if re.search(r"(?<![\w-])" + re.escape(w) + r"(?![\w-])", text)}


def completions(*words):
    script = (
        f'source "{packaging}/rastline2.bash-completion"; COMP_WORDS=("$@"); '
        'COMP_CWORD=$(($# - 1)); _rastline2; printf "%s\\n" "${COMPREPLY[@]}"'
    )
    out = subprocess.run(["bash", "-c", script, "bash", *words], capture_output=True, text=True, check=True)
    return set(filter(None, out.stdout.split("\n")))


failures = []
convert_options = set(re.findall(OPTION, help_text("convert")))
top_options = set(re.findall(OPTION, help_text()))
with open(f"{packaging}/rastline2.1", encoding="utf-8") as f:
    manual = f.read().replace("\\-", "-")
with open(f"{packaging}/rastline2.bash-completion", encoding="utf-8") as f:
    completion = f.read()

wanted = convert_options | top_options | {"convert", "open"}
if missing := wanted - names(manual, wanted):
    failures.append(f"the manual page lacks {sorted(missing)}")
if (offered := completions("rastline2", "convert", "--")) != convert_options:
    failures.append(f"completion of 'convert --' offers {sorted(offered)}, the help names {sorted(convert_options)}")

# zsh's and fish's completions name the same options as convert's help.
with open(f"{packaging}/rastline2.zsh-completion", encoding="utf-8") as f:
    zsh = f.read()
zsh_options = set(re.findall(r"(?<![\w-])--[a-z][a-z-]*(?=[\[\'}])", zsh.split("_arguments", 1)[1]))
if zsh_options != convert_options:
    failures.append(f"zsh completes {sorted(zsh_options)}, the help names {sorted(convert_options)}")
with open(f"{packaging}/rastline2.fish", encoding="utf-8") as f:
    fish = [line for line in f if "-n $convert" in line]
fish_options = {"--" + m for line in fish for m in re.findall(r" -l ([a-z][a-z-]*)", line)}
if fish_options != convert_options:
    failures.append(f"fish completes {sorted(fish_options)}, the help names {sorted(convert_options)}")
for shell, script in (("zsh", "rastline2.zsh-completion"), ("fish", "rastline2.fish")):
    if shutil.which(shell):
        check = subprocess.run([shell, "-n", f"{packaging}/{script}"], capture_output=True, text=True)
        if check.returncode != 0:
            failures.append(f"{shell} -n {script}: {check.stderr.strip()}")

cases = [
    (["rastline2", ""], {"convert", "open", "--help", "--version"}),
    (["rastline2", "convert", "--wh"], {"--white"}),
    (["rastline2", "convert", "--white", ""], {"exact", "auto", "adaptive", "local"}),
    (["rastline2", "convert", "--transform", "b"], {"bilinear", "bilinear-lsq"}),
    (["rastline2", "convert", "--unit", ""], {"mm", "cm", "m", "inch", "none"}),
    (["rastline2", "convert", "--trace", "c"], {"centerline"}),
    (["rastline2", "convert", "--jobs", ""], set()),
]
for words, expected in cases:
    if (got := completions(*words)) != expected:
        failures.append(f"{words}: {sorted(got)}, not {sorted(expected)}")

# Each option's words as the program's usage error lists them (from the
# choice's own table): each shell completes exactly those, and the option's
# entry in the manual page names each of them.
def listed_words(option, *more):
    run = subprocess.run([program, "convert", *more, option, "no-such-word", "a.tif"], capture_output=True, text=True)
    listed = re.search(r"takes (.*), not '", run.stderr)
    if not listed:
        failures.append(f"{option}'s usage error lists no words: {run.stderr.strip()}")
        return set()
    return {w for w in re.split(r", | or ", listed.group(1)) if re.fullmatch(r"[a-z][a-z-]*", w)}


def zsh_words(option):
    found = re.search(r"'" + re.escape(option) + r"\[[^\]]*\]:[^:]*:\(([^)]*)\)'", zsh)
    return set(found.group(1).split()) if found else set()


def fish_words(option):
    for line in fish:
        if found := re.search(r" -l " + re.escape(option[2:]) + r" .*-a '([^']*)'", line):
            return set(found.group(1).split())
    return set()


def manual_entry(option):
    """The manual page's entry of the option, from its tag to the next, without font changes."""
    for entry in manual.split("\n.TP\n"):
        tag = entry.split("\n", 1)[0]
        if re.search(r"(?<![\w-])" + re.escape(option) + r"(?![\w-])", tag):
            return re.sub(r"\\f[BIPR]", "", entry)
    return ""


for option, *more in (["--white"], ["--despeckle"], ["--unit"], ["--trace"], ["--text"],
                      ["--transform", "--points", "p.csv"]):
    words = listed_words(option, *more)
    for shell, got in (("bash", completions("rastline2", "convert", option, "")), ("zsh", zsh_words(option)),
                       ("fish", fish_words(option))):
        if got != words:
            failures.append(f"{shell} completes {option} with {sorted(got)}, the program takes {sorted(words)}")
    if missing := words - names(manual_entry(option), words):
        failures.append(f"the manual page's entry of {option} lacks {sorted(missing)}")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)

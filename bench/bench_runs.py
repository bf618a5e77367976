"""What the side-by-side benchmark scripts share: the release tvrun they time (built here when
no other is named) and the processor time of one checked run of a program.
"""
import os
import resource
import statistics
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def cpu_seconds(command, expected, timeout, env=None):
    """Processor time (user + system) of one run of the command, or None when it ran out of
    time; its output, stripped, must be the expected text (the benchmark stops otherwise)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    try:
        done = subprocess.run(command, capture_output=True, text=True, timeout=timeout, env=env)
    except subprocess.TimeoutExpired:
        return None
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    output = done.stdout.strip()
    if done.returncode != 0 or output != expected:
        sys.exit(f"unexpected result from {' '.join(command)}: exit {done.returncode}, "
                 f"output {output[:200]!r}, expected {expected!r}\n{done.stderr[:2000]}")
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def build_release(target, product, *options):
    """The target built in build/bench-release (a release configuration with the options);
    answers the path of its product inside that folder."""
    build = os.path.join(ROOT, "build", "bench-release")
    subprocess.run(["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release", *options],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", target], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build, product)


def build_tvrun():
    """A release tvrun built in build/bench-release."""
    return build_release("tvrun", os.path.join("tools", "tvrun"), "-DTARVISH_TESTS=OFF")


def find_tvrun():
    """$TVRUN, else the optimised build's tvrun, else a release tvrun built for the benchmark."""
    if os.environ.get("TVRUN"):
        return os.environ["TVRUN"]
    optimised = os.path.join(ROOT, "build", "optimised", "tools", "tvrun")
    return optimised if os.path.exists(optimised) else build_tvrun()


def time_module_rows(table, wanted, work, tvrun, runs, timeout, caller):
    """Times each wanted row of the table: its module text (assembled with the tvasm beside
    tvrun and loaded by the script `caller(module_file, row)` writes), its script and its python3
    program, the three in turn in every round; prints the medians and their ratios."""
    tvasm = os.path.join(os.path.dirname(tvrun), "tvasm")
    if not os.path.exists(tvasm):
        sys.exit(f"no tvasm beside {tvrun}")
    print(f"{'row':6} {'module':>10} {'script':>10} {'python3':>10}  module/script  module/python3")
    for name in wanted:
        row = table[name]
        paths = {}
        for kind, text in (("tvasm", row["module"]), ("tvs", row["tvs"]), ("py", row["py"])):
            paths[kind] = os.path.join(work, f"{name}.{kind}")
            with open(paths[kind], "w") as out:
                out.write(text)
        module_file = os.path.join(work, f"{name}.tvm")
        if os.spawnv(os.P_WAIT, tvasm, [tvasm, paths["tvasm"], module_file]) != 0:
            sys.exit(f"tvasm failed on {name}")
        calling = os.path.join(work, f"{name}_module.tvs")
        with open(calling, "w") as out:
            out.write(caller(module_file, row))
        times = {"module": [], "script": [], "python3": []}
        for _ in range(runs):
            times["module"].append(cpu_seconds([tvrun, calling], row["expected"], timeout))
            times["script"].append(cpu_seconds([tvrun, paths["tvs"]], row["expected"], timeout))
            times["python3"].append(cpu_seconds(["python3", paths["py"]], row["expected"], timeout))
        median = {kind: statistics.median(values) for kind, values in times.items()}
        print(f"{name:6} {median['module']:>9.3f}s {median['script']:>9.3f}s {median['python3']:>9.3f}s"
              f"  {median['module'] / median['script']:>12.2f}x  {median['module'] / median['python3']:>13.2f}x")

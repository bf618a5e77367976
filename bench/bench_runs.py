"""What the side-by-side benchmark scripts share: the release tvrun they time (built here when
no other is named) and the processor time of one checked run of a program.
"""
import os
import resource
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

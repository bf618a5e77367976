#!/usr/bin/env python3
"""Times downloads with the URL library (tvrun) against curl on the same local server, side by
side in one run, and holds 1,000 echo connections at once in the engine.

Rows: 100 MB over http into a file (downloadURLToFile, the body written as it arrives), the same
over https (certificates made for the run by
make_test_certificates, verified against them), 200 consecutive small requests to one host over
http and https (one connection kept alive for all of them; curl is given the 200 URLs in one
command, which it serves on one connection too), and 1,000 concurrent connections to an echo
server the engine itself runs (each writes a line and gets it back). The server is
tests/scripts/http_server.py on 127.0.0.1. Each download runs --runs times (default 3), the two
programs in turn; the figure is the median wall-clock time. Both must write the same number of
bytes (the file's size is read here, not by the programs). Everything runs in a temporary folder, which HOME and TMPDIR point into as well.

    TVRUN=build/optimised/tools/tvrun bench/url_download_vs_curl.py [--runs 5] [--megabytes 100] [--requests 200]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

DOWNLOAD = """on startup pUrl, pFile, pCertificates
  set the sslCertificates to pCertificates
  set the socketTimeoutInterval to 60000
  downloadURLToFile pUrl, pFile
  put "[" & the result & "]"
end startup"""

# Consecutive requests to one host: each answer names the connection it came on, so that the
# script can tell that one connection served them all (kept alive).
REQUESTS = """on startup pUrl, pCount, pCertificates
  set the sslCertificates to pCertificates
  put url pUrl into tFirst
  repeat pCount - 1 times
    if url pUrl is not tFirst then put "another connection" into tOther
  end repeat
  put "[" & the result & "]" && tFirst && "for all:" && (tOther is empty)
end startup"""

ECHO = """local sPort, sEchoed = 0
on startup
  set the defaultNetworkInterface to "127.0.0.1"
  accept connections on port 0 with message "accepted"
  put it into sPort
  repeat with i = 1 to 1000
    open socket to "127.0.0.1:" & sPort & "|" & i with message "opened"
  end repeat
end startup
on accepted pName
  read from socket pName until return with message "serverLine"
end accepted
on serverLine pName, pData
  write pData to socket pName
end serverLine
on opened pName
  write "n" & return to socket pName
  read from socket pName until return with message "echoed"
end opened
on echoed pName
  add 1 to sEchoed
  if sEchoed = 1000 then
    put "held:" && the number of lines of the openSockets
    quit 0
  end if
end echoed"""


def timed(command, env, cwd):
    start = time.monotonic()
    done = subprocess.run(command, env=env, cwd=cwd, capture_output=True, text=True)
    elapsed = time.monotonic() - start
    if done.returncode != 0:
        sys.exit(f"failed: {command}\n{done.stdout}{done.stderr}")
    return elapsed, done.stdout.strip()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--megabytes", type=int, default=100)
    parser.add_argument("--requests", type=int, default=200)
    options = parser.parse_args()
    tvrun = os.path.abspath(os.environ.get("TVRUN", os.path.join(ROOT, "build/optimised/tools/tvrun")))
    certificates_tool = os.path.join(os.path.dirname(tvrun), "make_test_certificates")
    size = options.megabytes * 1048576
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, HOME=work, TMPDIR=work)
        env.pop("DISPLAY", None)
        subprocess.run([certificates_tool, work], check=True)
        with open(os.path.join(work, "download.tvs"), "w") as f:
            f.write(DOWNLOAD)
        with open(os.path.join(work, "echo.tvs"), "w") as f:
            f.write(ECHO)
        with open(os.path.join(work, "requests.tvs"), "w") as f:
            f.write(REQUESTS)
        servers = []
        ports = {}
        for scheme, certificate in (("http", ""), ("https", os.path.join(work, "server.pem"))):
            server = subprocess.Popen([sys.executable, os.path.join(ROOT, "tests/scripts/http_server.py"), certificate],
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
            ports[scheme] = server.stdout.readline().strip()
            servers.append(server)
        print(f"{'row':<28}{'tarvish':>10}{'curl':>10}{'ratio':>8}")
        try:
            for scheme in ("http", "https"):
                url = f"{scheme}://127.0.0.1:{ports[scheme]}/big?{size}"
                ours, theirs = [], []
                for _ in range(options.runs):
                    out = os.path.join(work, "ours.bin")
                    elapsed, printed = timed([tvrun, "download.tvs", "startup", url, out, os.path.join(work, "ca.pem")],
                                             env, work)
                    if printed != "[]" or os.path.getsize(out) != size:
                        sys.exit(f"tarvish answered {printed} and wrote {os.path.getsize(out)} bytes")
                    ours.append(elapsed)
                    peer = os.path.join(work, "curl.bin")
                    elapsed, _ = timed(["curl", "-s", "-o", peer, "--cacert", os.path.join(work, "ca.pem"), url], env, work)
                    if os.path.getsize(peer) != size:
                        sys.exit("curl wrote a different size")
                    theirs.append(elapsed)
                a, b = statistics.median(ours), statistics.median(theirs)
                print(f"{options.megabytes} MB over {scheme:<16}{a:>9.2f}s{b:>9.2f}s{a / b:>8.2f}")
            for scheme in ("http", "https"):
                url = f"{scheme}://127.0.0.1:{ports[scheme]}/keep"
                ours, theirs = [], []
                for _ in range(options.runs):
                    elapsed, printed = timed([tvrun, "requests.tvs", "startup", url, str(options.requests),
                                              os.path.join(work, "ca.pem")], env, work)
                    if not printed.startswith("[] connection") or not printed.endswith("for all: true"):
                        sys.exit(f"tarvish answered {printed}")
                    ours.append(elapsed)
                    elapsed, _ = timed(["curl", "-s", "--cacert", os.path.join(work, "ca.pem")] + [url] * options.requests,
                                       env, work)
                    theirs.append(elapsed)
                a, b = statistics.median(ours), statistics.median(theirs)
                label = f"{options.requests} requests, {scheme}"
                print(f"{label:<28}{a:>9.2f}s{b:>9.2f}s{a / b:>8.2f}")
            elapsed, printed = timed([tvrun, "echo.tvs"], env, work)
            print(f"{'1,000 echo connections':<28}{elapsed:>9.2f}s{'':>10}  {printed}")
        finally:
            for server in servers:
                server.stdin.close()
                server.wait()


if __name__ == "__main__":
    main()

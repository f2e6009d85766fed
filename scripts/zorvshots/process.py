"""Running a program to its end, and stopping one that runs."""

import subprocess


def run(*args, **kw):
    return subprocess.run(list(args), check=True, **kw)


def stop(process):
    if process and process.poll() is None:
        process.terminate()
        try:
            process.wait(20)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()

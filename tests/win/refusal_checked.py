"""What the tests of the post-link checks share: a checker's verdict on one image judged."""
import os
import sys


def verdict_faults(what, result, image, expected):
    """Why the checker's `result` on `image` is wrong, if it is: with `expected` None it must
    pass and keep the image; else exit 1 saying `expected` and delete it."""
    if expected is None:
        if result.returncode or not os.path.exists(image):
            return [f"{what} was refused: {result.stderr}"]
        return []
    if result.returncode != 1 or expected not in result.stderr:
        return [f"{what}: exit {result.returncode}, {result.stderr!r}"]
    if os.path.exists(image):
        return [f"{what}: the refused image was left"]
    return []


def reported(program, failures):
    """Each failure on stderr; the exit status."""
    for failure in failures:
        print(f"{program}: {failure}", file=sys.stderr)
    return 1 if failures else 0

"""What the post-link checks do with an image they refuse: say why and delete it, so that the
next build links it again instead of taking it as done."""
import os
import sys


def refuse(image, found, removed_because):
    """Prints each of `found` and, when there are any, deletes `image`; the exit status."""
    for fault in found:
        print(f"{image}: {fault}", file=sys.stderr)
    if not found:
        return 0
    print(f"{image}: removed: {removed_because}", file=sys.stderr)
    os.remove(image)
    return 1

"""A batch submitted again: --skip-existing leaves out the files whose output (the first
name of the naming rule) is in the output folder already; --overwrite has the workers
replace those outputs instead of numbering new names."""

import dataclasses
import os

from .naming import candidate_names, output_extension


def first_name(source, folder, profile_extension):
    return next(candidate_names(source, folder, output_extension(profile_extension)))


def leave_out_existing(request, profile_extension, replace):
    """The request to submit, and the files left out with their outputs: (file, output)."""
    if replace:
        return dataclasses.replace(request, overwrite=True), []
    folder = request.absolute_folder
    kept, left_out = [], []
    for file in request.files:
        output = first_name(os.path.abspath(file), folder, profile_extension)
        if os.path.lexists(output):
            left_out.append((file, output))
        else:
            kept.append(file)
    return dataclasses.replace(request, files=kept), left_out

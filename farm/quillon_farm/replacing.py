"""A batch submitted again: --skip-existing leaves out the files whose output (the first
name of the naming rule) is in the output folder already; --overwrite has the workers
replace those outputs instead of numbering new names."""

import dataclasses
import os

from .naming import candidate_names, output_extension


def first_name(source, folder, profile_extension):
    return next(candidate_names(source, folder, output_extension(profile_extension)))


def leave_out_existing(request, profile_extension, replace):
    if replace:
        return dataclasses.replace(request, overwrite=True)
    folder = request.absolute_folder
    kept = [file for file in request.files if not os.path.lexists(first_name(os.path.abspath(file), folder,
                                                                             profile_extension))]
    return dataclasses.replace(request, files=kept)

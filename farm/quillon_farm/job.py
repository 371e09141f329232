"""One file's conversion as a task carries it (JSON fields), checked field by field when a
worker receives it: a task comes from the network, so nothing in it is trusted."""

from dataclasses import dataclass

from .choices import CHOICE_FLAGS, VOLUME_POSITIONS


class JobRefused(Exception):
    """The task's fields cannot make a conversion; the text says why."""


@dataclass(frozen=True)
class Job:
    batch: str
    index: int                  # the file's place on the submit command line, from 0
    file: str                   # absolute path of the source
    output_folder: str          # absolute path
    profile: str = ''           # empty: quillon-cli's first profile
    choices: tuple = ()         # (flag, item text) pairs, flags from CHOICE_FLAGS
    volume: int = None          # None: the track bar's start position
    overwrite: bool = False     # replace an output of the same name instead of numbering

    def to_message(self):
        return {
            'batch': self.batch,
            'index': self.index,
            'file': self.file,
            'output_folder': self.output_folder,
            'profile': self.profile,
            'choices': [list(choice) for choice in self.choices],
            'volume': self.volume,
            'overwrite': self.overwrite,
        }

    @classmethod
    def from_message(cls, fields):
        if not isinstance(fields, dict):
            raise JobRefused('the task carries no conversion')
        unknown = set(fields) - set(cls.__dataclass_fields__)
        if unknown:
            raise JobRefused(f'the task carries unknown fields: {", ".join(sorted(map(str, unknown)))}')
        choices = fields.get('choices', [])
        if not isinstance(choices, list) or not all(_is_pair(choice) for choice in choices):
            raise JobRefused('the choices must be pairs of an option and its item')
        job = cls(
            batch=_text(fields, 'batch'),
            index=_whole_number(fields, 'index'),
            file=_text(fields, 'file'),
            output_folder=_text(fields, 'output_folder'),
            profile=_text(fields, 'profile', required=False),
            choices=tuple((_checked_text(flag, 'an option'), _checked_text(item, flag)) for flag, item in choices),
            volume=fields.get('volume'),
            overwrite=fields.get('overwrite', False),
        )
        if type(job.overwrite) is not bool:
            raise JobRefused('overwrite must be true or false')
        for flag, _ in job.choices:
            if flag not in CHOICE_FLAGS:
                raise JobRefused(f'{flag} is not a choice option of quillon-cli')
        if job.volume is not None and (type(job.volume) is not int or job.volume not in VOLUME_POSITIONS):
            raise JobRefused(f'--volume "{job.volume}": expected a whole number from 0 to 10')
        return job

    def choice_arguments(self):
        """quillon-cli's arguments for the profile, the choices and the volume."""
        arguments = ['--profile', self.profile] if self.profile else []
        for flag, item in self.choices:
            arguments += [flag, item]
        if self.volume is not None:
            arguments += ['--volume', str(self.volume)]
        return arguments


def _is_pair(value):
    return isinstance(value, list) and len(value) == 2


def _checked_text(value, name):
    if not isinstance(value, str):
        raise JobRefused(f'{name} must be a text')
    if '\0' in value:
        raise JobRefused(f'{name} holds a NUL character')
    return value


def _text(fields, name, required=True):
    value = fields.get(name, None if required else '')
    if value is None:
        raise JobRefused(f'the task names no {name.replace("_", " ")}')
    return _checked_text(value, name.replace('_', ' '))


def _whole_number(fields, name):
    value = fields.get(name)
    if type(value) is not int or value < 0:
        raise JobRefused(f'the task\'s {name} must be a whole number')
    return value

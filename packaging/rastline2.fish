# fish completion for rastline2: its commands, the options of "convert" and
# the values they take (the same options as the bash completion's).

function __rastline2_images
    __fish_complete_suffix .bmp .gif .png .tif .tiff
end

complete -c rastline2 -f
complete -c rastline2 -n __fish_use_subcommand -a convert -d 'Convert scans to DXF without a display'
complete -c rastline2 -n __fish_use_subcommand -a open -d 'Open the windows on an image'
complete -c rastline2 -n __fish_use_subcommand -l help -d 'Show the help and exit'
complete -c rastline2 -n __fish_use_subcommand -l version -d 'Show the version and exit'
complete -c rastline2 -n '__fish_seen_subcommand_from open' -k -a '(__rastline2_images)'

set -l convert '__fish_seen_subcommand_from convert'
complete -c rastline2 -n $convert -k -a '(__rastline2_images)'
complete -c rastline2 -n $convert -s o -l output -r -F -d 'The DXF file of the one image'
complete -c rastline2 -n $convert -l output-dir -x -a '(__fish_complete_directories)' -d 'Write every DXF file into a folder'
complete -c rastline2 -n $convert -l coefficients -x -d 'Correct with the eight coefficients A to H'
complete -c rastline2 -n $convert -l calibration-of -x -k -a '(__rastline2_images)' -d 'Correct with the coefficients stored for an image'
complete -c rastline2 -n $convert -l calibration -d 'Correct each sheet with its own stored coefficients'
complete -c rastline2 -n $convert -l mm -d 'Correct into millimetres from the resolution in each file'
complete -c rastline2 -n $convert -l points -r -F -d 'Correct with the transform fitted to control points'
complete -c rastline2 -n $convert -l transform -x -a 'similarity affine projective bilinear bilinear-lsq' -d 'The transform fitted to --points'
complete -c rastline2 -n $convert -l settings -r -F -d 'The settings file to read'
complete -c rastline2 -n $convert -l white -x -a 'exact auto adaptive local' -d 'Which pixels are white'
complete -c rastline2 -n $convert -l despeckle -x -a 'auto' -d 'Drop ink specks of at most S pixels, or auto'
complete -c rastline2 -n $convert -l unit -x -a 'mm cm m inch none' -d 'The drawing unit'
complete -c rastline2 -n $convert -l trace -x -a 'runs centerline' -d 'What each sheet becomes'
complete -c rastline2 -n $convert -l text -x -a 'none read' -d 'What becomes of text in the centre-line mode'
complete -c rastline2 -n $convert -l text-languages -x -a 'jpn+eng jpn eng' -d 'The Tesseract languages text is read in'
complete -c rastline2 -n $convert -l layers -x -a 'none pen colour pen+colour' -d 'Layers in the centre-line mode'
complete -c rastline2 -n $convert -s j -l jobs -x -d 'Convert N sheets at once'
complete -c rastline2 -n $convert -l skip-existing -d 'Leave a sheet whose DXF file already exists'
complete -c rastline2 -n $convert -l report -r -F -d 'Write one JSON object a line and sheet'
complete -c rastline2 -n $convert -l shard -x -d 'Convert only every N-th image'
complete -c rastline2 -n $convert -l files-from -r -F -d 'Read more image names from a file'
complete -c rastline2 -n $convert -s q -l quiet -d 'Show neither the progress line nor the summary'
complete -c rastline2 -n $convert -s h -l help -d 'Show the help and exit'

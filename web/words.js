// The page's sentences, written from the facts the module hands over with every answer (codes and
// values, src/web/report_json.cpp) in the player's words: the page's own controls by their labels,
// never a word of the command line. titlekit's console report is shown only under Details.
'use strict';

const words = (() => {
  const count = (value) => Number(value).toLocaleString('en-GB');
  const size = (width, height) => width + ' x ' + height;
  const quoted = (label) => '\u201c' + label + '\u201d';
  const value = (refusal, index) => (refusal.values && refusal.values[index] !== undefined ? refusal.values[index] : '');

  // --- What was read ---------------------------------------------------------------------------

  // What the picture is, as auto took it when it looked at the picture as drawn.
  function noun(colours) {
    switch (colours && colours.reason) {
      case 'many_colours':
        return 'photo';
      case 'few_colours':
      case 'sprite':
        return 'drawing';
      default:
        return 'picture';
    }
  }

  const palette = (entries) => 'with a palette of ' + entries + (entries === 1 ? ' colour' : ' colours');

  // "a JPEG of 4000 x 3000", "a greyscale PNG of 640 x 480", "a GIF of 48 x 48, with a palette of
  // 16 colours, the first of 3 frames".
  function pictureWords(picture) {
    const { width, height, layout } = picture;
    const of = ' of ' + size(width, height);
    const parts = [];
    let kind;
    switch (picture.format) {
      case 'bmp':
        kind = layout.bits_per_pixel > 8 ? 'a ' + layout.bits_per_pixel + '-bit bitmap' : 'a bitmap';
        if (layout.bits_per_pixel <= 8 && layout.palette_entries > 0) parts.push(palette(layout.palette_entries));
        break;
      case 'png':
        kind = layout.colour_type === 'grey' || layout.colour_type === 'grey_alpha' ? 'a greyscale PNG' : 'a PNG';
        if (layout.colour_type === 'palette') parts.push(palette(layout.palette_entries));
        if (layout.transparency || layout.colour_type === 'grey_alpha' || layout.colour_type === 'rgb_alpha') {
          parts.push('any transparent parts shown over black');
        }
        break;
      case 'jpeg':
        kind = { grey: 'a greyscale JPEG', cmyk: 'a CMYK JPEG', ycck: 'a CMYK JPEG' }[layout.colour_space] || 'a JPEG';
        break;
      case 'webp':
        kind = 'a WebP';
        parts.push(layout.lossless ? 'lossless' : 'lossy');
        if (layout.alpha) parts.push('any transparent parts shown over black');
        break;
      case 'gif':
        kind = 'a GIF';
        parts.push(layout.no_table ? 'without a palette, read as greys' : palette(layout.table_entries));
        if (layout.transparency) parts.push('its transparent colour shown as black');
        break;
      case 'pcx':
        kind = 'a PCX';
        if (layout.palette === 'greys') parts.push('without a palette, read as greys');
        break;
      case 'ilbm':
      case 'pbm': {
        kind = 'an LBM';
        const numbered = layout.chunky || ['numbers', 'extra_half_brite', 'hold_and_modify'].includes(layout.colours);
        if (numbered && !layout.colour_map) parts.push('without a palette, read as greys');
        break;
      }
      default:
        kind = 'a picture';
    }
    if (picture.frames > 1) {
      parts.push(picture.frame === 0 ? 'the first of ' + picture.frames + ' frames'
        : 'frame ' + (picture.frame + 1) + ' of ' + picture.frames);
    }
    // A photo the camera recorded on its side is turned as every viewer shows it.
    if (picture.turned) {
      parts.push('turned upright as the camera recorded it' +
                 (picture.seen_width !== width ? ', to ' + size(picture.seen_width, picture.seen_height) : ''));
    } else if (picture.orientation !== 1) {
      parts.push('kept as stored');
    }
    if (picture.decoded_scale > 1) parts.push('decoded at 1/' + picture.decoded_scale + ' scale, all the screen needs');
    return [kind + of, ...parts].join(', ');
  }

  // The first sentence: what the page read. `browser`: the format the browser read for it (its
  // pixels then reach the programs as a bitmap); `checked`: check's facts, whose auto looked at
  // the picture when the mode was chosen.
  function readSentence(made, checked, browser) {
    if (made.archive) {
      const title = made.archive.title;
      return 'Your archive: the game\'s title archive' +
             (title ? ', with a title of ' + size(title.width, title.height) : '') + '.';
    }
    let colours = made.title ? made.title.colours : null;
    if ((!colours || colours.reason === 'asked') && checked && checked.title) colours = checked.title.colours;
    const what = 'Your ' + noun(colours) + ': ';
    if (browser && made.picture) {
      return what + (browser === 'AVIF' ? 'an ' : 'a ') + browser + ' of ' +
             size(made.picture.width, made.picture.height) + ', read by the browser.';
    }
    // A bitmap only titleimport reads (a header of its own kind): as it reads it.
    if (made.import) {
      return what + 'a 16-colour bitmap of ' + size(made.import.width, made.import.height) +
             ', read as titleimport reads it.';
    }
    return made.picture ? what + pictureWords(made.picture) + '.' : '';
  }

  // --- What was done to fit it -----------------------------------------------------------------

  const sizeKeys = { fit: 'fit', fill: 'fill', stretch: 'stretch', 'keep-size': 'keep' };
  const tenths = (value) => (value % 10 === 0 ? String(value / 10) : (value / 10).toFixed(1));

  function bars(plan) {
    const beside = plan.scaled_width < 320, above = plan.scaled_height < 200;
    return beside && above ? 'with black bars around it'
      : above ? 'with black bars above and below'
        : beside ? 'with black bars on the left and right' : 'filling the screen';
  }

  // `imported`: a bitmap only titleimport reads, which keeps its size whatever the shape.
  function shapeSentence(plan, written, labels, imported) {
    const shape = quoted(labels.size[sizeKeys[plan.mode]] || plan.mode);
    switch (plan.kind) {
      case 'as_it_is': {
        if (plan.source_width === 320 && plan.source_height === 200) {
          return 'Shape: it is 320 x 200, the game\'s own size, so it was taken as it is.';
        }
        if (imported) {
          return 'Shape: titleimport takes this bitmap at its own size, ' + size(plan.source_width, plan.source_height) +
                 ', so it was kept so; the game\'s title screen is 320 x 200.';
        }
        const padded = written && written.padded_width !== written.width;
        return 'Shape: ' + shape + ' kept it at ' + size(plan.source_width, plan.source_height) +
               (padded ? ' and padded its width to ' + written.padded_width +
                         ' with black on the right, as the game needs a multiple of 8' : '') +
               '; the game\'s title screen is 320 x 200.';
      }
      case 'whole_blocks':
        return 'Shape: it is a 320 x 200 picture enlarged ' + plan.block + ' times, so it was taken back to ' +
               '320 x 200 by whole blocks.';
      case 'whole_pixels':
        if (plan.pixel_width === 1 && plan.pixel_height === 1) {
          return 'Shape: ' + shape + ' kept it pixel for pixel, ' + bars(plan) + ', so that it stays crisp.';
        }
        return 'Shape: ' + shape + ' enlarged it by whole pixels, each ' + size(plan.pixel_width, plan.pixel_height) +
               ' of the game\'s, to ' + size(plan.scaled_width, plan.scaled_height) + ', ' + bars(plan) +
               ', so that it stays crisp.';
      default:
        break;
    }
    const scaled = 'Shape: ' + shape + ' scaled it to ' + size(plan.scaled_width, plan.scaled_height);
    if (plan.mode === 'stretch') {
      return 'Shape: ' + shape + ' stretched it to 320 x 200, whatever its shape.';
    }
    if (plan.mode === 'fit' || (plan.scaled_width === 320 && plan.scaled_height === 200)) {
      return scaled + ', ' + bars(plan) + '.';
    }
    // Fill cuts across or down, never both; the frame over your picture chose the part kept.
    const wide = plan.scaled_width > 320;
    const focus = wide ? plan.focus.across : plan.focus.down;
    if (focus === 500) return scaled + ' and kept the middle ' + (wide ? '320 columns.' : '200 rows.');
    if (wide) {
      return scaled + ' and kept the 320 columns in the frame, at ' + tenths(focus) + ' % across: ' + -plan.left +
             ' cut on the left, ' + (plan.scaled_width - 320 + plan.left) + ' on the right.';
    }
    return scaled + ' and kept the 200 rows in the frame, at ' + tenths(focus) + ' % down: ' + -plan.top +
           ' cut at the top, ' + (plan.scaled_height - 200 + plan.top) + ' at the bottom.';
  }

  // --- The colours -----------------------------------------------------------------------------

  function coloursSentence(colours, labels, defaults) {
    const mode = labels.dither[colours.mode] || colours.mode;
    const automatic = labels.dither.auto;
    const strong = (colours.mode === 'diffusion' || colours.mode === 'search') && colours.strength !== defaults.strength
      ? ' at ' + colours.strength + ' % strength' : '';
    const keep = quoted(labels.keepNumbers);
    switch (colours.way) {
      case 'numbers_kept':
        return 'Colours: ' + keep + ' kept them as they are, and the game shows ' +
               (colours.shown_differently === 0 ? 'every pixel as painted.'
                 : count(colours.shown_differently) + ' pixels in another colour than your picture.');
      case 'import_matched':
        return 'Colours: its palette lists the game\'s 16 colours, matched as titleimport matches them.';
      case 'import_kept':
        return 'Colours: ' + keep + ' kept them as they are.';
      case 'import_nearest':
        return 'Colours: each colour number was given the nearest of the game\'s 16 colours to its palette entry.';
      case 'import_untrusted':
        return 'Colours: its colour numbers were kept, as titleimport keeps them, because this bitmap\'s palette ' +
               'cannot be trusted.';
      default:
        break;
    }
    const title = count(colours.pixels);
    const limit = count(defaults.searchPixelLimit);
    if (colours.reason === 'asked') {
      if (colours.search_handed_over) {
        return 'Colours: ' + mode + strong + ' in place of ' + labels.dither.search + ', which takes titles of at most ' +
               limit + ' pixels, and this one has ' + title + '.';
      }
      return 'Colours: ' + mode + strong + ', as you chose.';
    }
    if (colours.reason === 'all_ega_colours') {
      return 'Colours: every colour is one of the game\'s 16, so ' + automatic + ' kept them exactly.';
    }
    const chose = 'Colours: ' + automatic + ' chose ' + mode + strong;
    const drawn = colours.reason === 'few_colours' || colours.reason === 'sprite';
    switch (colours.look) {
      case 'nearest':
        return chose + ', because it looks nearest your picture.';
      case 'drawn_art_flat':
        return chose + ', because it keeps the flat areas of your drawing flat and looks about as near your ' +
               'picture as the others.';
      default:
        if (drawn) {
          return chose + ', because it keeps the flat areas of your drawing flat' +
                 (colours.search_handed_over ? ' (at ' + title + ' pixels the title is too large to compare the others)' : '') + '.';
        }
        return chose + ', because at ' + title + ' pixels the title is too large to compare the others (at most ' + limit + ').';
    }
  }

  function adjustmentsSentence(adjustments) {
    const signed = (number) => (number > 0 ? '+' + number : String(number));
    const used = [];
    for (const name of ['brightness', 'contrast', 'saturation']) {
      if (adjustments[name] !== 0) used.push(name + ' ' + signed(adjustments[name]));
    }
    if (adjustments.gamma_hundredths !== 100) used.push('gamma ' + String(adjustments.gamma_hundredths / 100));
    return used.length === 0 ? '' : 'Adjusted the colours: ' + used.join(', ') + '.';
  }

  // What a decoder put up with and read all the same.
  function warningSentence(warning, picture) {
    const kind = { png: 'PNG', jpeg: 'JPEG', webp: 'WebP', gif: 'GIF', pcx: 'PCX', bmp: 'bitmap' }[picture.format] ||
                 'file';
    if (warning.code.startsWith('exif_')) {
      return 'Note: the camera\'s record of how the photo was held is damaged, so it is shown as stored; turn ' +
             'it in your photo program if it lies on its side.';
    }
    switch (warning.code) {
      case 'gif_numbers_past_table':
        return 'Note: some of its pixels use colour numbers its palette does not list; they show black.';
      case 'gif_frame_past_screen':
        return 'Note: its picture reaches past its screen of ' + size(value(warning, 0), value(warning, 1)) +
               ', which was widened to hold it.';
      case 'gif_data_cut_short':
        return 'Note: the GIF ends inside its picture, so what it holds was read; saving it again from your paint ' +
               'program mends it.';
      case 'pcx_no_palette':
        return 'Note: the PCX has no palette, so its colours were read as greys.';
      default:
        return 'Note: the ' + kind + ' has a small fault that changes none of its pixels; saving it again from your ' +
               'paint program mends it.';
    }
  }

  // Everything the page says of a title made: what was read, how it met the screen, its colours.
  function summary(job, labels, defaults) {
    const made = job.made.facts;
    const checked = job.checked ? job.checked.facts : null;
    const sentences = [readSentence(made, checked, job.made.browser)];
    if (made.archive) {
      sentences.push('Shape and colours: the title is taken out as the game shows it, so the options change nothing.');
      return sentences;
    }
    if (made.picture) for (const warning of made.picture.warnings) sentences.push(warningSentence(warning, made.picture));
    if (made.title) {
      sentences.push(shapeSentence(made.title.plan, made.written, labels, !!made.import));
      const colours = made.title.colours;
      if (colours.way === 'dithered' || colours.way === 'import_nearest') sentences.push(adjustmentsSentence(made.adjustments));
      sentences.push(coloursSentence(colours, labels, defaults));
    } else if (made.import) {
      sentences.push('Shape and colours: titleimport takes this bitmap as it is, so the options change nothing.');
    }
    return sentences.filter(Boolean);
  }

  // What was read of a picture no title was made of (an archive refused may be no game's).
  function refusedSummary(facts, browser) {
    return facts && facts.picture ? [readSentence({ picture: facts.picture }, null, browser)] : [];
  }

  // --- The downloads -----------------------------------------------------------------------------

  function bitmapHint(written) {
    return written ? size(written.padded_width, written.height) + ' in 16 colours, for titleimport or a paint program'
      : '';
  }

  // The preview's PNG, or why there is none.
  function previewHint(facts) {
    if (facts && facts.written) {
      const { width, height, block_width: across, block_height: down } = facts.written;
      return 'the title as the 4:3 screen shows it, ' + size(width * across, height * down) + ', to share';
    }
    if (facts && facts.refusal && facts.refusal.code === 'png_too_large') {
      return 'Not made: this title is too big for a picture of the screen; TITLESCR.BMP holds it whole.';
    }
    return 'Not made: Details says why.';
  }

  // --- Refusals ----------------------------------------------------------------------------------

  const damaged = new Set([
    'cut_short', 'bmp_headers_cut_short', 'bmp_header_cut_short', 'bmp_masks_cut_short', 'bmp_pixels_past_end',
    'bmp_pixels_cut_short', 'bmp_pixels_inside_headers', 'bmp_unknown_header', 'bmp_planes', 'bmp_unknown_compression',
    'bmp_unknown_bits', 'bmp_compression_and_bits', 'bmp_os2_bits', 'bmp_no_palette', 'bmp_masks_empty',
    'bmp_masks_overlap', 'bmp_masks_not_contiguous', 'bmp_masks_outside_pixel', 'png_refused', 'png_data_too_small',
    'jpeg_refused', 'jpeg_damaged', 'jpeg_too_many_scans', 'gif_version', 'gif_unknown_block', 'gif_no_frame',
    'gif_code_size', 'gif_code_past_table', 'gif_pixels_missing', 'gif_screen_beyond_frame', 'pcx_encoding',
    'pcx_rows_too_short', 'pcx_pixels_missing', 'lbm_chunky_planes', 'webp_container', 'webp_damaged',
    'webp_refused',
  ]);
  // Kinds of a format the programs do not read, by the format's name.
  const unread = {
    bmp_os2_bitmap_array: 'bitmap', bmp_os2_2_header: 'bitmap', bmp_jpeg_inside: 'bitmap', bmp_png_inside: 'bitmap',
    bmp_alpha_bit_fields: 'bitmap', bmp_cmyk: 'bitmap', bmp_windows_ce_bits: 'bitmap', bmp_64_bits: 'bitmap',
    jpeg_colour_space: 'JPEG', pcx_layout: 'PCX', lbm_form_type: 'LBM', lbm_ham: 'LBM', lbm_planes: 'LBM',
    lbm_direct_colour: 'LBM', ilbm_compression: 'LBM', webp_unsupported: 'WebP',
  };
  const archiveCutShort = new Set(['archive_header_cut_short', 'archive_directory_cut_short_1',
                                   'archive_directory_cut_short', 'archive_entry_cut_short']);
  // What only a wrong request of the page's own brings (it writes no file twice, never in place,
  // asks for no frame and opens the game's archive with export).
  const askedWrongly = new Set(['output_is_input', 'output_is_another_name_for_input', 'output_exists',
                                'output_not_written', 'output_not_written_old_kept', 'in_place_not_a_bitmap',
                                'png_too_large', 'png_not_written', 'picture_is_archive', 'bmp_game_archive',
                                'frame_past_last']);
  const asPng = 'save it as a PNG from your paint program and choose that.';
  const smaller = 'save a smaller copy of it and choose that.';

  // One sentence for a file the programs did not take: what is wrong and what to do, from its
  // code and values (`facts`: the report of the run that refused it; `status`: its exit status).
  function refusal(name, status, facts, labels, archive) {
    const inside = 'Something went wrong inside the page: reload it and choose ' + name + ' again.';
    if (status === 2 || !facts || !facts.refusal) return inside;
    const why = facts.refusal;
    const code = why.code;
    const keep = quoted(labels.keepNumbers);
    if (facts.stage === 'writing' || askedWrongly.has(code)) return inside;
    switch (code) {
      case 'file_empty':
        return name + ' is empty: choose the picture file itself.';
      case 'file_not_found':
      case 'file_unreadable':
        return 'The page could not read ' + name + ': choose it again.';
      case 'file_too_large':
        return name + ' is too large for the page (more than ' + count(value(why, 0)) + ' bytes): ' + smaller;
      case 'picture_empty':
        return name + ' holds no picture: choose another file.';
      case 'picture_side_too_large':
      case 'picture_too_many_pixels':
        return name + ' is too large (' + size(value(why, 1), value(why, 2)) + ' pixels) for the page: ' + smaller;
      case 'jpeg_too_much_memory':
        return name + ' is too large (' + size(value(why, 0), value(why, 1)) + ' pixels) for the page: ' + smaller;
      case 'picture_too_large_for_memory':
        return name + ' is too large to fit in the memory the page allows (' + size(value(why, 1), value(why, 2)) +
               ' pixels, and its ' + value(why, 0) + ' must be decoded whole): ' + smaller;
      case 'title_too_wide':
        return name + ' is too wide (' + count(value(why, 0)) + ' pixels) for the game\'s picture, which holds ' +
               count(value(why, 2)) + ': choose ' + quoted(labels.size.fit) + ', or ' + smaller;
      case 'title_too_high':
        return name + ' is too high (' + count(value(why, 0)) + ' pixels) for the game\'s picture, which holds ' +
               count(value(why, 1)) + ': choose ' + quoted(labels.size.fit) + ', or ' + smaller;
      case 'out_of_memory':
        return 'The browser gave the page too little memory for ' + name + ': ' + smaller;
      case 'keep_numbers_without_palette':
        return name + ' has no palette, so its colour numbers cannot be kept: untick ' + keep + '.';
      case 'keep_numbers_scaled':
        return name + ' is ' + size(value(why, 0), value(why, 1)) + ', and scaling it to the screen mixes its ' +
               'colours, so its colour numbers cannot be kept: choose ' + quoted(labels.size.keep) + ', or untick ' +
               keep + '.';
      case 'number_above_15':
        return name + ' uses colour number ' + value(why, 0) + ', and the game\'s go up to 15: untick ' + keep +
               ' to give each pixel its nearest colour.';
      case 'not_a_picture':
      case 'bmp_unknown_start':
        return name + ' is not a picture the page reads: choose a PNG, JPEG, GIF, BMP, PCX, LBM, WebP or AVIF picture.';
      case 'bmp_other_image':
      case 'bmp_icon_or_pointer':
        return name + ' is ' + value(why, 0) + ', which the page does not read: ' + asPng;
      default:
        break;
    }
    if (archive || code.startsWith('archive_') || facts.stage === 'no_title' || facts.stage === 'title_entry') {
      if (archiveCutShort.has(code)) {
        return name + ' is damaged or cut short: choose a whole copy of the game\'s ZORIDAZ.CMP, or a picture.';
      }
      return name + ' holds no title the page can take out: choose the game\'s own ZORIDAZ.CMP, or a picture.';
    }
    if (damaged.has(code) || (code.startsWith('ilbm_') && !unread[code])) {
      return name + ' is damaged or cut short: save it again from your paint program and choose it again.';
    }
    if (unread[code]) return name + ' is a kind of ' + unread[code] + ' the page does not read: ' + asPng;
    if (facts.stage === 'decoding') return 'The page could not read ' + name + ' as a picture: ' + asPng;
    return inside;
  }

  return { summary, refusedSummary, refusal, bitmapHint, previewHint };
})();

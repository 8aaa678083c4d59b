-- Favourites, reports, follows, blocks, reviews.
select pg_temp.login(5);   -- David
do $$
begin
  -- At most one favourite row per user and product.
  insert into public.favorites (user_id, entity_type, entity_id) values (auth.uid()::text, 'product', pg_temp.id('a', 2));
  perform pg_temp.fails(format('insert into public.favorites (user_id, entity_type, entity_id) values (%L, %L, %L)',
                               auth.uid(), 'product', pg_temp.id('a', 2)), '23505');
  -- Any text is accepted as the favourite's target (sample listings).
  insert into public.favorites (user_id, entity_type, entity_id) values (auth.uid()::text, 'product', 'p1');
  -- Only the own favourites are visible and removable.
  assert (select count(*) from public.favorites) = 6;
  assert pg_temp.changed(format('delete from public.favorites where user_id = %L', pg_temp.u(6))) = 0;
  perform pg_temp.fails(format('insert into public.favorites (user_id, entity_id) values (%L, %L)', pg_temp.u(6), 'x'), '42501');

  -- A repeated report gives 23505 (the client shows "You already reported this").
  insert into public.reports (reporter_id, target_type, target_id, reason, details)
  values (auth.uid()::text, 'product', pg_temp.id('a', 3), 'Scam or fraud', null);
  perform pg_temp.fails(format('insert into public.reports (reporter_id, target_type, target_id, reason) values (%L, %L, %L, %L)',
                               auth.uid(), 'product', pg_temp.id('a', 3), 'Other'), '23505');
  -- Reporting in someone else's name is refused; reports stay anonymous to other users.
  perform pg_temp.fails(format('insert into public.reports (reporter_id, target_type, target_id, reason) values (%L, %L, %L, %L)',
                               pg_temp.u(6), 'user', pg_temp.u(4), 'Other'), '42501');
  assert (select count(*) from public.reports) = 2, 'David sees his own two reports only';

  -- Follows: one row per pair; the followed user is notified.
  insert into public.follows (follower_id, following_id) values (auth.uid()::text, pg_temp.u(4));
  perform pg_temp.fails(format('insert into public.follows (follower_id, following_id) values (%L, %L)', auth.uid(), pg_temp.u(4)), '23505');
  perform pg_temp.fails(format('insert into public.follows (follower_id, following_id) values (%L, %L)', pg_temp.u(4), pg_temp.u(5)), '42501');
  assert (select count(*) from public.follows where following_id = pg_temp.u(2)) = 3, 'followers are public';

  -- Blocks are private to the blocker.
  insert into public.blocks (blocker_id, blocked_id) values (auth.uid()::text, pg_temp.u(4));
  perform pg_temp.fails(format('insert into public.blocks (blocker_id, blocked_id) values (%L, %L)', auth.uid(), pg_temp.u(4)), '23505');
  assert (select count(*) from public.blocks) = 1;

  -- A review is stored under the reviewer's own id only.
  perform pg_temp.fails(format('insert into public.reviews (reviewer_id, entity_type, entity_id, rating) values (%L, %L, %L, 1)',
                               pg_temp.u(6), 'service', pg_temp.id('b', 3)), '42501');
  insert into public.reviews (reviewer_id, entity_type, entity_id, rating, comment)
  values (auth.uid()::text, 'service', pg_temp.id('b', 3), 3.0, 'OK');
end $$;

select pg_temp.login(3);   -- Brian: the blocks of others are invisible, the ratings moved
do $$
begin
  assert (select count(*) from public.blocks) = 0;
  assert (select row(rating, review_count)::text from public.services where id = pg_temp.id('b', 3)) = '(3.00,1)',
         'the service rating follows its reviews';
  assert (select row(rating, review_count)::text from public.profiles where id = pg_temp.u(3)) = '(4.20,5)',
         'the provider rating follows the reviews of all his listings';
  assert (select count(*) from public.notifications where type = 'rating' and created_at = now()) = 1;
  assert (select count(*) from public.notifications where type = 'follow' and created_at = now()) = 0;
end $$;

select pg_temp.login(4);
do $$
begin
  assert (select count(*) from public.notifications where type = 'follow' and created_at = now()) = 1,
         'a new follower is notified';
end $$;

rollback;

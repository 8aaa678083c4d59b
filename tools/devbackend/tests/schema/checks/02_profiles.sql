-- Profile rows: made for every new auth user, own row only, privileged columns kept.
do $$
declare
  fresh uuid := gen_random_uuid();
  invited uuid := gen_random_uuid();
begin
  insert into auth.users (id, email) values (fresh, 'new.user@example.com');
  assert (select count(*) from public.profiles where id = fresh::text and user_id = fresh::text
           and email = 'new.user@example.com' and referral_code is not null and referred_by is null) = 1,
         'a profile row is made for a new auth user';
  insert into auth.users (id, email, raw_user_meta_data) values (invited, 'invited@example.com', '{"ref": "AMINA026"}');
  assert (select referred_by from public.profiles where id = invited::text) = pg_temp.u(2),
         'a sign-up with a referral code is counted for the referrer';
end $$;

select pg_temp.login(5);
do $$
begin
  -- The sign-in upsert merges into the existing row.
  insert into public.profiles (id, user_id, email) values (pg_temp.u(5), pg_temp.u(5), 'david@kavri.local')
  on conflict (id) do update set email = excluded.email;
  -- The plain insert of an existing row fails (the client ignores it).
  perform pg_temp.fails(format('insert into public.profiles (id, user_id) values (%L, %L)', pg_temp.u(5), pg_temp.u(5)), '23505');
  -- Nobody inserts a profile for someone else.
  perform pg_temp.fails($q$insert into public.profiles (id, user_id) values ('someone', 'someone')$q$, '42501');
  -- Updates by user_id reach the own row only.
  assert pg_temp.changed(format('update public.profiles set bio = %L where user_id = %L', 'Hi', pg_temp.u(5))) = 1;
  assert pg_temp.changed(format('update public.profiles set bio = %L where user_id = %L', 'Hacked', pg_temp.u(2))) = 0;
  -- Privileged columns stay as they were, the rest changes.
  update public.profiles set is_admin = true, verification_level = 3, rating = 5, review_count = 99,
         trust_badge = 'Top Provider', first_name = 'Dave'
   where id = pg_temp.u(5);
end $$;
select pg_temp.owner();
do $$
begin
  assert (select row(is_admin, verification_level, rating, review_count, trust_badge, first_name)::text
            from public.profiles where id = pg_temp.u(5)) = '(f,0,0.00,0,,Dave)',
         'privileged profile columns are kept';
end $$;

-- Profiles are public (the seller page, the embeds, the admin count).
select pg_temp.guest();
do $$ begin assert (select count(*) from public.profiles) = 8; end $$;

-- Deleting the auth user removes the profile and what hangs on it.
select pg_temp.owner();
do $$
begin
  delete from auth.users where id = pg_temp.u(6)::uuid;
  assert not exists (select 1 from public.profiles where id = pg_temp.u(6));
  assert not exists (select 1 from public.products where seller_id = pg_temp.u(6));
end $$;

rollback;
